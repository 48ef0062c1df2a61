"""Without a WebView2 runtime (the real loader from the SDK beside the exe, in a prefix without
one): the error dialog, read back from its controls, its link opened by a real key press, and the
end of the start with 101."""
import shutil
import unittest

from harness import Session, wait_until

DOWNLOAD_PAGE = 'https://developer.microsoft.com/microsoft-edge/webview2/'


class MissingRuntime(unittest.TestCase):
    def test_the_dialog_its_link_and_the_status(self):
        session = Session.from_environment()
        opened = session.dir / 'opened.txt'
        opened.unlink(missing_ok=True)
        program = session.program('no-runtime', loader='real')
        try:
            dialog = wait_until(lambda: [w for w in session.windows() if w['title'] == 'Error'], 60,
                                'the error dialog')[0]
            self.assertEqual(dialog['class'], '#32770')
            texts = [c['text'] for c in dialog['children'] if c['visible'] and c['text']]
            content = next(t for t in texts if 'WebView2 Runtime' in t)
            self.assertEqual(
                content.replace('\r\n', '\n'),
                'Could not find the WebView2 Runtime.\n\n'
                f'Make sure it is installed or download it from <A HREF="{DOWNLOAD_PAGE}">{DOWNLOAD_PAGE}</A>\n\n'
                'You may have it installed on another user account, but it is not available for this one.')
            buttons = [c['text'] for c in dialog['children'] if c['class'] == 'Button' and c['visible']]
            self.assertEqual(buttons, ['OK'])
            # The link by keyboard: Tab moves to it, Return follows it.
            session.press(dialog['x11'], 'Tab', 'Return')
            wait_until(lambda: opened.exists() and opened.read_text().strip(), 30, 'the default handler')
            self.assertEqual(opened.read_text().split(), [DOWNLOAD_PAGE])
            # The dialog stays until OK; the link keeps the focus, so Tab moves on to OK.
            self.assertTrue([w for w in session.windows() if w['title'] == 'Error'])
            session.press(dialog['x11'], 'Tab', 'Return')
            self.assertEqual(program.wait_exit(), 101)
        finally:
            program.kill()
        self.assertIn('running the application failed', program.stderr_text())
        self.assertEqual(opened.read_text().split(), [DOWNLOAD_PAGE])


class MissingLoader(unittest.TestCase):
    def test_a_missing_or_unusable_loader_is_explained_and_ends_with_101(self):
        # As a user gets it who starts torkvane.exe straight out of the zip, or beside a damaged
        # loader. A loader in the current folder is not taken: only the one beside the program counts.
        session = Session.from_environment()
        broken = session.dir / 'app-broken'
        broken.mkdir(exist_ok=True)
        shutil.copy2(session.dir / 'app-alone' / 'torkvane.exe', broken / 'torkvane.exe')
        (broken / 'WebView2Loader.dll').write_bytes(b'MZ but no library')
        for loader in ('alone', 'broken'):
            with self.subTest(loader):
                program = session.program('loader-' + loader, loader=loader, cwd=session.dir / 'app-standin')
                try:
                    dialog = wait_until(lambda: [w for w in session.windows() if w['title'] == 'Error'], 60,
                                        'the missing-loader dialog')[0]
                    self.assertEqual(dialog['class'], '#32770')
                    texts = [c['text'].replace('\r\n', '\n') for c in dialog['children']
                             if c['visible'] and c['text']]
                    self.assertIn('Could not load WebView2Loader.dll.\n\n'
                                  'The file belongs in the same folder as torkvane.exe. Unpack the whole download '
                                  'into one folder and start the program from there, or reinstall Torkvane.', texts)
                    buttons = [c['text'] for c in dialog['children'] if c['class'] == 'Button' and c['visible']]
                    self.assertEqual(buttons, ['OK'])
                    session.press(dialog['x11'], 'Return')
                    self.assertEqual(program.wait_exit(), 101)
                finally:
                    program.kill()
                report = program.stderr_text()
                self.assertIn('running the application failed', report)
                self.assertIn('WebView2Loader.dll', report)
                # The stand-in in the current folder was never loaded.
                self.assertEqual(program.log(), [])


class MissingRuntimeAsTheHostSeesIt(unittest.TestCase):
    def test_no_version_or_an_environment_failing_for_want_of_a_runtime(self):
        session = Session.from_environment()
        for scenario, environment_created in (('no_runtime', False), ('environment_fails 0x80070002', True)):
            with self.subTest(scenario):
                program = session.program('missing-' + scenario.split()[0], scenario)
                try:
                    dialog = program.wait_for(lambda: [w for w in program.windows('#32770') if w['title'] == 'Error'],
                                              'the error dialog')[0]
                    self.assertTrue([c for c in dialog['children'] if DOWNLOAD_PAGE in c['text']])
                    session.press(dialog['x11'], 'Return')  # OK has the focus
                    self.assertEqual(program.wait_exit(), 101)
                finally:
                    program.kill()
                self.assertIn('running the application failed', program.stderr_text())
                # Without a runtime's version the host does not try to make an environment.
                self.assertEqual(bool(program.events('create_environment')), environment_created)
                self.assertEqual(program.events('create_controller'), [])


if __name__ == '__main__':
    unittest.main()
