"""The rules the Windows program shares with the Linux one, as the web view meets them: what may
replace the workspace's document, and what its context menus keep."""
import unittest

from harness import ORIGIN, START_DOCUMENT, RunningProgram


class Rules(RunningProgram):
    run_name = 'rules'

    def navigation(self, command):
        mark = self.program.mark()
        self.program.send(command)
        started = self.program.wait_event('navigation_starting', mark)
        self.program.wait_event('navigation_completed', mark, id=started['id'])
        return started

    def test_after_the_first_load_only_moves_within_the_document_and_downloads_go_ahead(self):
        cases = (
            ('reload', 'reload', True),
            (f'navigate {START_DOCUMENT}#chart', 'new_document', False),
            (f'navigate {START_DOCUMENT}', 'new_document', True),  # a link to the start document
            (f'navigate {ORIGIN}/assets/index.css', 'new_document', True),
            ('navigate https://example.com/', 'new_document', True),
            (f'navigate {START_DOCUMENT}#runs reload', 'reload', True),
            (f'navigate blob:{ORIGIN}/6e0c2a', 'new_document', False),
        )
        for command, kind, cancelled in cases:
            with self.subTest(command):
                started = self.navigation(command)
                self.assertEqual(started['kind'], kind)
                self.assertEqual(started['cancelled'], '1' if cancelled else '0')
        # None of it was a failed load the user hears of, and the document was never requested again.
        self.assertEqual(len([e for e in self.program.events('response') if e['uri'] == START_DOCUMENT]), 1)
        self.assertEqual(self.program.windows('#32770'), [])

    def test_context_menus_keep_only_editing_entries(self):
        for target, kept, handled in (
                ('page', '', '1'),
                ('text', 'emoji,-,undo,redo,-,cut,copy,paste,pasteAndMatchStyle,selectAll', '0')):
            with self.subTest(target):
                mark = self.program.mark()
                self.program.send(f'context_menu {target}')
                menu = self.program.wait_event('context_menu', mark)
                self.assertEqual(menu['kept'], kept)
                self.assertEqual(menu['handled'], handled)

    def test_no_new_windows(self):
        mark = self.program.mark()
        self.program.send(f'new_window {ORIGIN}/index.html')
        self.assertEqual(self.program.wait_event('new_window', mark)['handled'], '1')
        self.assertEqual(len([w for w in self.program.windows() if w['class'] != '#32770']), 1)

    def test_the_host_calls_nothing_the_runtime_does_not_play(self):
        # Every call the stand-in does not play is logged; the host should need none of them.
        self.assertEqual(self.program.events('not_implemented'), [])


if __name__ == '__main__':
    unittest.main()
