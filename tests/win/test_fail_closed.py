"""The Windows program fails closed: when the runtime refuses any of the calls that set up the web
view, nothing is loaded and the start fails with the report, its dialog and 101; a request it
cannot answer ends the start the same way; an exception on a handler's path never reaches WebView2."""
import unittest

from harness import ORIGIN, Session

SET_UP_CALLS = (
    'add_WebResourceRequested', 'AddWebResourceRequestedFilterWithRequestSourceKinds', 'add_NavigationStarting',
    'add_NavigationCompleted', 'add_ProcessFailed', 'add_NewWindowRequested', 'add_ContextMenuRequested',
    'put_AreDevToolsEnabled', 'put_IsStatusBarEnabled', 'put_AllowExternalDrop', 'put_IsZoomControlEnabled',
    # The newer settings interfaces, the first and the last: refused where they exist, they fail the start too.
    'put_AreBrowserAcceleratorKeysEnabled', 'put_IsReputationCheckingRequired',
)


class FailClosed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session.from_environment()

    def failed_start(self, name, scenario):
        program = self.session.program(name, scenario)
        try:
            self.assertEqual(program.wait_failed_start(), 101)
        finally:
            program.kill()
        self.assertIn('running the application failed', program.stderr_text())
        self.assertEqual(program.events('network_fetch'), [])
        return program

    def test_a_refused_registration_or_setting_is_a_failed_start_that_loads_nothing(self):
        cases = [(call, f'fail {call}') for call in SET_UP_CALLS] + [
            ('AddWebResourceRequestedFilter', 'no_source_kinds\nfail AddWebResourceRequestedFilter'),
            ('add_BrowserProcessExited', 'fail add_BrowserProcessExited')]
        for call, scenario in cases:
            with self.subTest(call):
                program = self.failed_start('refused-' + call, scenario)
                self.assertEqual([e['call'] for e in program.events('failed_call')], [call])
                self.assertEqual(program.events('navigate'), [])
                self.assertIn('0x80004005', program.stderr_text())

    def test_an_older_runtime_goes_without_the_newer_interfaces(self):
        # Older than ICoreWebView2_22, ICoreWebView2Settings3 and ICoreWebView2EnvironmentOptions3.
        program = self.session.program('older-runtime', 'no_source_kinds\nno_newer_settings\nno_newer_options')
        try:
            program.wait_loaded()
            self.assertEqual([(f['call'], f['uri'], f['context']) for f in program.events('add_filter')],
                             [('AddWebResourceRequestedFilter', '*', '0')])
            self.assertEqual(sorted(e['name'] for e in program.events('setting')),
                             ['AllowExternalDrop', 'AreDevToolsEnabled', 'IsStatusBarEnabled', 'IsZoomControlEnabled'])
            self.assertEqual(program.events('option', name='IsCustomCrashReportingEnabled'), [])
            self.assertEqual(program.events('response')[0]['uri'], ORIGIN + '/index.html')
            # The workspace works: its documents are served.
            mark = program.mark()
            program.send(f'request {ORIGIN}/favicon.svg')
            self.assertEqual(program.wait_event('response', mark)['status'], '200')
            program.close()
            self.assertEqual(program.wait_exit(), 0)
        finally:
            program.kill()
        self.assertNotIn('failed', program.stderr_text())

    def test_a_response_that_cannot_be_made_or_set_is_a_failed_start(self):
        for call in ('CreateWebResourceResponse', 'put_Response'):
            with self.subTest(call):
                program = self.session.program('unanswered-' + call, f'fail {call}')
                try:
                    self.assertEqual(program.wait_failed_start(), 101)
                finally:
                    program.kill()
                report = program.stderr_text()
                self.assertIn('running the application failed', report)
                self.assertIn(f'a request to {ORIGIN}/index.html could not be answered', report)
                # The handler said so to the runtime, rather than returning as if it had answered.
                self.assertEqual([(e['of'], e['hr']) for e in program.events('handler_failed')],
                                 [('WebResourceRequested', '0x8000FFFF')])

    def test_an_exception_on_a_handlers_path_stays_in_the_host(self):
        # The address of every navigation is no UTF-16 the host converts: its guard's path throws.
        program = self.session.program('throws', 'garble_uris')
        try:
            self.assertEqual(program.wait_failed_start(), 101)
        finally:
            program.kill()
        self.assertIn('a web view handler failed', program.stderr_text())
        self.assertEqual([(e['of'], e['hr']) for e in program.events('handler_failed')],
                         [('NavigationStarting', '0x8000FFFF')])
        # What threw was refused, not let through: the navigation never went ahead.
        self.assertEqual([e['cancelled'] for e in program.events('navigation_starting')], ['1'])
        self.assertEqual(program.events('response'), [])


if __name__ == '__main__':
    unittest.main()
