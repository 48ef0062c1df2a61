"""Start and end of the Windows program with the stand-in runtime: the window as the user gets it,
the web view placed in it, and the exit statuses of a good and a failed start."""
import unittest

from harness import Session, START_DOCUMENT, read_png_rgba, wait_until


class FailedStart(unittest.TestCase):
    def test_failures_of_the_runtime_end_the_start_with_101_and_a_report(self):
        session = Session.from_environment()
        for name, scenario, what in (
                ('environment', 'environment_fails 0x80004005', '80004005'),
                ('controller', 'controller_fails 0x8007000E', '8007000E')):
            with self.subTest(name):
                program = session.program('fails-' + name, scenario)
                try:
                    self.assertEqual(program.wait_failed_start(), 101)
                finally:
                    program.kill()
                report = program.stderr_text()
                self.assertIn('running the application failed', report)
                self.assertIn(what, report.upper())
                # Nothing was loaded and no window stays behind: the process is gone.
                self.assertEqual(program.events('navigate'), [])


class AppUserModelId(unittest.TestCase):
    def test_the_process_carries_the_application_identifier(self):
        # The taskbar groups the windows (and finds the Start menu shortcut) by it. Where the system
        # keeps it, the stand-in reads it back; wine 8 keeps nothing and only traces the call.
        session = Session.from_environment()
        program = session.program('app-id', env={'WINEDEBUG': 'fixme+shell32'})
        try:
            program.wait_loaded()
        finally:
            program.kill()
        created = program.events('create_environment')[0]
        if int(created['app_id_hr']) < 0x80000000:
            self.assertEqual(created['app_id'], 'com.torkvane.app')
        else:
            self.assertIn('SetCurrentProcessExplicitAppUserModelID L"com.torkvane.app"', program.stderr_text())


class GoodStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session.from_environment()
        cls.program = cls.session.program('start')
        cls.program.wait_loaded()

    @classmethod
    def tearDownClass(cls):
        cls.program.kill()

    def latest_bounds(self):
        entry = self.program.events('bounds')[-1]
        return [int(entry[k]) for k in ('left', 'top', 'right', 'bottom')]

    def test_a_window_as_configured_with_the_view_filling_its_client_area(self):
        window = self.program.main_window()
        self.assertEqual(window['title'], 'Torkvane')
        self.assertEqual(window['client'], [1200, 800])
        self.assertEqual(self.latest_bounds(), [0, 0, 1200, 800])
        # The view goes to the start document, in a per-user folder named after the application.
        created = self.program.events('create_environment')
        self.assertEqual(len(created), 1)
        self.assertTrue(created[0]['user_data'].endswith('\\com.torkvane.app'), created[0])
        self.assertEqual(self.program.events('navigate')[0]['uri'], START_DOCUMENT)
        # No download handler of our own: WebView2's standard one stays.
        self.assertFalse([e for e in self.program.log() if 'Download' in e.get('event', '') + e.get('method', '')])

    def test_the_settings_a_host_makes(self):
        settings = {e['name']: e['value'] for e in self.program.events('setting')}
        self.assertEqual(settings, {
            'AreDevToolsEnabled': '0', 'IsStatusBarEnabled': '0', 'AllowExternalDrop': '0',
            # A desktop program: no browser keys, zoom, swipe or autofill, and nothing sent to SmartScreen.
            'IsZoomControlEnabled': '0', 'AreBrowserAcceleratorKeysEnabled': '0', 'IsGeneralAutofillEnabled': '0',
            'IsPasswordAutosaveEnabled': '0', 'IsPinchZoomEnabled': '0', 'IsSwipeNavigationEnabled': '0',
            'IsReputationCheckingRequired': '0'})
        # The environment's options: WebView2's defaults, with the crash reports kept on the machine.
        options = {e['name']: e['value'] for e in self.program.events('option')}
        self.assertEqual(options, {
            'AdditionalBrowserArguments': '(null)', 'Language': '(null)',
            'TargetCompatibleBrowserVersion': '131.0.2903.40', 'AllowSingleSignOnUsingOSPrimaryAccount': '0',
            'IsCustomCrashReportingEnabled': '1'})
        # Every request of every source goes through the document server.
        filters = self.program.events('add_filter')
        self.assertEqual([(f['call'], f['uri'], f['context'], f['sources']) for f in filters],
                         [('AddWebResourceRequestedFilterWithRequestSourceKinds', '*', '0', 'all')])
        # The view was set up before it was sent anywhere, and from the message loop.
        log = self.program.log()
        first_navigate = next(i for i, e in enumerate(log) if e['event'] == 'navigate')
        self.assertFalse([e for e in log[first_navigate:] if e['event'] in ('setting', 'option', 'add_filter',
                                                                              'add_handler')])
        self.assertEqual([e for e in log if e['event'] in ('navigate', 'create_environment', 'create_controller')
                          and e['inside'] != '0'], [])

    def test_moving_the_window_tells_the_view(self):
        window = self.program.main_window()
        mark = self.program.mark()
        self.session.xdotool('windowmove', '--sync', str(window['x11']), '137', '91')
        self.program.wait_event('parent_moved', mark)

    def test_the_window_icon_is_the_configured_picture(self):
        window = self.program.main_window()
        if window['icon'] is not None:  # readable across processes on Windows
            pixels = bytes.fromhex(window['icon']['rgba'])
            width = window['icon']['width']
        else:  # wine keeps class data per process: read what the window manager shows
            out = self.session.run('xprop', '-id', str(window['x11']), '-notype', '32c', '_NET_WM_ICON',
                                   check=True).stdout.decode()
            numbers = [int(n) for n in out.split('=', 1)[1].replace(',', ' ').split()]
            icons, at = {}, 0
            while at + 2 <= len(numbers):
                w, h = numbers[at], numbers[at + 1]
                icons[w] = numbers[at + 2:at + 2 + w * h]
                at += 2 + w * h
            self.assertIn(32, icons, f'icon sizes: {sorted(icons)}')
            width = 32
            pixels = b''.join(bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24)) for p in icons[32])
        expected_width, _, expected = read_png_rgba(self.session.path('icon'))
        self.assertEqual(width, expected_width)
        self.assertEqual(pixels, expected)

    def test_the_view_follows_the_client_area_and_gets_the_focus(self):
        window = self.program.main_window()
        mark = self.program.mark()
        self.session.xdotool('windowsize', str(window['x11']), '900', '700')
        wait_until(lambda: self.program.main_window()['client'] == [900, 700], 20, 'the resized client area')
        wait_until(lambda: self.latest_bounds() == [0, 0, 900, 700], 20, 'bounds of the resized client area')
        self.assertTrue(self.program.events('bounds', mark))
        # Minimised, the view is hidden; restored, it shows again at the client area's size.
        mark = self.program.mark()
        self.session.xdotool('windowminimize', '--sync', str(window['x11']))
        self.program.wait_event('visible', mark, value=0)
        mark = self.program.mark()
        self.session.xdotool('windowactivate', '--sync', str(window['x11']))
        self.program.wait_event('visible', mark, value=1)
        self.program.wait_event('move_focus', mark)
        self.assertEqual(self.latest_bounds(), [0, 0, 900, 700])

    def test_zz_closing_the_window_ends_the_program_with_0(self):
        self.program.close()
        self.assertEqual(self.program.wait_exit(), 0)
        closed = self.program.events('close')
        self.assertTrue(closed, 'the controller was not closed')
        self.assertEqual({e['inside'] for e in closed}, {'0'})


if __name__ == '__main__':
    unittest.main()
