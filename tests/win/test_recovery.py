"""A lost web process, as the user meets it in the Windows program: the start document comes back
with a message, the third loss within a minute stops that, and a loss before the first load is a
failed start. The stand-in plays what WebView2 documents: its own error page after a lost page,
and ProcessFailed and BrowserProcessExited in either order after a lost browser process. Every
call that changes the view is made from the message loop, never inside one of WebView2's
callbacks. Message boxes are read from their controls and answered with real key presses."""
import time
import unittest

from harness import START_DOCUMENT, Session

RECOVERED = ('Die Anzeige wurde unerwartet beendet und neu gestartet. '
             'Die Runs müssen neu geladen werden.')
GAVE_UP = ('Die Anzeige wurde wiederholt unerwartet beendet und wird nicht mehr neu gestartet. '
           'Bitte das Fenster schließen und Torkvane neu starten.')


# The calls that change the view; the stand-in notes whether one of its callbacks was running.
VIEW_CHANGES = ('navigate', 'reload', 'close', 'create_environment', 'create_controller')


def calls_inside_callbacks(program):
    return [e for e in program.log() if e['event'] in VIEW_CHANGES and e.get('inside') != '0']


def message_text(box):
    return ' '.join(c['text'] for c in box['children'] if c['class'].lower() == 'static' and c['text'])


class Recovery(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session.from_environment()

    def dismiss(self, program, box):
        self.session.press(box['x11'], 'Return')
        program.wait_for(lambda: not program.windows('#32770'), 'the message box to close')

    def lose_and_recover(self, program, which, order=''):
        mark = program.mark()
        program.send(f'lose {which} {order}'.strip())
        program.wait_event('process_failed', mark)
        if which == 'render':
            # Reloaded (as WebView2 documents it) once its own error page has settled, not racing it.
            program.wait_event('reload', mark)
            log = program.log()
            error_page = next(i for i, e in enumerate(log) if i >= mark and e['event'] == 'error_page')
            settled = next(i for i, e in enumerate(log) if i > error_page and e['event'] == 'navigation_completed')
            reload = next(i for i, e in enumerate(log) if i >= mark and e['event'] == 'reload')
            self.assertGreater(reload, settled)
            started = program.wait_event('navigation_starting', reload, kind='reload')
        else:
            self.assertEqual(program.wait_event('navigate', mark)['uri'], START_DOCUMENT)
            started = program.wait_event('navigation_starting', mark)
        self.assertEqual(started['uri'], START_DOCUMENT)
        self.assertEqual(started['cancelled'], '0')
        program.wait_event('navigation_completed', mark, id=started['id'], success=1)
        box = program.message_box()
        self.assertEqual(box['title'], 'Torkvane')
        self.assertEqual(message_text(box), RECOVERED)
        return mark, box

    def test_lost_render_processes_reload_until_the_third_within_a_minute(self):
        program = self.session.program('render-lost')
        try:
            program.wait_loaded()
            for _ in range(2):
                _, box = self.lose_and_recover(program, 'render')
                self.dismiss(program, box)
            mark = program.mark()
            program.send('lose render')
            program.wait_event('process_failed', mark)
            box = program.message_box()
            self.assertEqual(message_text(box), GAVE_UP)
            time.sleep(1)
            self.assertEqual(program.events('navigate', mark) + program.events('reload', mark), [],
                             'reloaded after the third loss')
            # The window stays for the user to close. While the message is open it is modal to the
            # window, as on Windows: the close request waits, and Alt+F4 closes the message first.
            program.close()
            time.sleep(2)
            self.assertIsNone(program.process.poll())
            self.assertEqual(len(program.windows('#32770')), 1)
            self.session.press(box['x11'], 'alt+F4')
            program.wait_for(lambda: not program.windows('#32770'), 'the message box to close')
            program.close()
            self.assertEqual(program.wait_exit(), 0)
        finally:
            program.kill()
        self.assertEqual(calls_inside_callbacks(program), [])

    def test_a_lost_browser_process_brings_a_new_view_once_whichever_event_comes_first(self):
        for order in ('', 'exited_first'):
            with self.subTest(order or 'process_failed_first'):
                program = self.session.program('browser-lost-' + (order or 'failed_first'))
                try:
                    program.wait_loaded()
                    mark, box = self.lose_and_recover(program, 'browser', order)
                    self.assertTrue(program.events('browser_exited', mark))
                    self.assertEqual(len(program.events('create_environment', mark)), 1)
                    self.assertEqual(len(program.events('controller_created', mark, hr='0x00000000')), 1)
                    self.assertEqual(len(program.events('navigate', mark)), 1)
                    self.assertEqual(program.events('bounds', mark)[-1]['right'], '1200')
                    self.dismiss(program, box)
                    # The new view is the one that answers now: a second loss is recovered as well.
                    mark, box = self.lose_and_recover(program, 'render')
                    self.dismiss(program, box)
                    self.session.press(program.main_window()['x11'], 'alt+F4')
                    self.assertEqual(program.wait_exit(), 0)
                finally:
                    program.kill()
                self.assertEqual(calls_inside_callbacks(program), [])

    def test_a_normal_browser_exit_and_a_busy_page_change_nothing(self):
        # BrowserProcessExited also reports a normal exit, and ProcessFailed reports a busy page again
        # every few seconds: neither has lost the user's page.
        program = self.session.program('nothing-lost')
        try:
            program.wait_loaded()
            mark = program.mark()
            program.send('browser_exits normal')
            for _ in range(3):
                program.send('lose unresponsive')
            program.wait_for(lambda: len(program.events('process_failed', mark, kind='unresponsive')) == 3,
                             'three reports of a busy page')
            self.assertEqual(len(program.events('browser_exited', mark, kind='normal')), 1)
            # The stand-in reads its next command once the host's queue is empty: once the host has handled
            # the reports and all it posted for them.
            program.send('context_menu page')
            program.wait_event('context_menu', mark)
            changed = [e for e in program.log()[mark:] if e['event'] in VIEW_CHANGES + ('error_page',)]
            self.assertEqual(changed, [])
            self.assertEqual(program.windows('#32770'), [])
            program.close()
            self.assertEqual(program.wait_exit(), 0)
        finally:
            program.kill()

    def test_a_loss_before_the_first_load_is_a_failed_start(self):
        program = self.session.program('lost-at-start', 'lose_before_load render')
        try:
            self.assertEqual(program.wait_failed_start(), 101)
        finally:
            program.kill()
        self.assertIn('running the application failed', program.stderr_text())
        self.assertTrue(program.events('process_failed'))
        self.assertEqual(len(program.events('navigate')), 1)
        self.assertEqual(calls_inside_callbacks(program), [])



if __name__ == '__main__':
    unittest.main()
