"""A lost web process, as the user meets it in the Windows program: the start document comes back
with a message, the third loss within a minute stops that, and a loss before the first load is a
failed start. Message boxes are read from their controls and answered with real key presses."""
import time
import unittest

from harness import START_DOCUMENT, Session

RECOVERED = ('Die Anzeige wurde unerwartet beendet und neu gestartet. '
             'Die Runs müssen neu geladen werden.')
GAVE_UP = ('Die Anzeige wurde wiederholt unerwartet beendet und wird nicht mehr neu gestartet. '
           'Bitte das Fenster schließen und Torkvane neu starten.')


def message_text(box):
    return ' '.join(c['text'] for c in box['children'] if c['class'].lower() == 'static' and c['text'])


class Recovery(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session.from_environment()

    def dismiss(self, program, box):
        self.session.press(box['x11'], 'Return')
        program.wait_for(lambda: not program.windows('#32770'), 'the message box to close')

    def lose_and_recover(self, program, which):
        mark = program.mark()
        program.send(f'lose {which}')
        program.wait_event('process_failed', mark)
        self.assertEqual(program.wait_event('navigate', mark)['uri'], START_DOCUMENT)
        started = program.wait_event('navigation_starting', mark)
        self.assertEqual(started['cancelled'], '0')
        program.wait_loaded(mark)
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
            self.assertEqual(program.events('navigate', mark), [], 'reloaded after the third loss')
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

    def test_a_lost_browser_process_brings_a_new_view(self):
        program = self.session.program('browser-lost')
        try:
            program.wait_loaded()
            mark, box = self.lose_and_recover(program, 'browser')
            self.assertEqual(len(program.events('create_environment', mark)), 1)
            self.assertEqual(len(program.events('controller_created', mark, hr='0x00000000')), 1)
            self.assertEqual(program.events('bounds', mark)[-1]['right'], '1200')
            self.dismiss(program, box)
            self.session.press(program.main_window()['x11'], 'alt+F4')
            self.assertEqual(program.wait_exit(), 0)
        finally:
            program.kill()

    def test_a_loss_before_the_first_load_is_a_failed_start(self):
        program = self.session.program('lost-at-start', 'lose_before_load render')
        try:
            self.assertEqual(program.wait_exit(), 101)
        finally:
            program.kill()
        self.assertIn('running the application failed', program.stderr_text())
        self.assertTrue(program.events('process_failed'))
        self.assertEqual(len(program.events('navigate')), 1)



if __name__ == '__main__':
    unittest.main()
