"""The window at the display scales users have: its client area is 1200 × 800 logical pixels, so
1500 × 1000 physical pixels at 125 % and 1800 × 1200 at 150 %, with the web view filling it. The
scale is the prefix's, as Windows' display settings keep it (LogPixels)."""
import unittest

from harness import Session


class Scale(unittest.TestCase):
    def test_client_area_and_view_follow_the_display_scale(self):
        session = Session.from_environment()
        self.addCleanup(session.set_log_pixels, 96)
        for dpi, size in ((120, [1500, 1000]), (144, [1800, 1200]), (96, [1200, 800])):
            with self.subTest(dpi=dpi):
                session.set_log_pixels(dpi)
                program = session.program(f'scale-{dpi}')
                try:
                    program.wait_loaded()
                    window = program.main_window()
                    self.assertEqual(window['client'], size)
                    bounds = program.events('bounds')[-1]
                    self.assertEqual([int(bounds[k]) for k in ('left', 'top', 'right', 'bottom')], [0, 0] + size)
                    program.close(window)
                    self.assertEqual(program.wait_exit(), 0)
                finally:
                    program.kill()


if __name__ == '__main__':
    unittest.main()
