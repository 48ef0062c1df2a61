"""The documents as the web view gets them from the Windows program: every request through its
resource handler answered exactly as the Linux store answers it, and nothing fetched elsewhere."""
import subprocess
import tempfile
import unittest
import urllib.parse
from pathlib import Path

from harness import ORIGIN, RunningProgram


def linux_answer(session, url):
    """What the Linux store answers: status, content type, allowed origin and body."""
    with tempfile.TemporaryDirectory() as folder:
        body_file = Path(folder) / 'body'
        out = subprocess.run([str(session.path('store_answer')), url, str(body_file)], check=True,
                             capture_output=True, timeout=60).stdout.decode()
        fields = dict(line.split(' ', 1) for line in out.splitlines())
        return fields, body_file.read_bytes()


class Documents(RunningProgram):
    run_name = 'documents'

    def request(self, url):
        mark = self.program.mark()
        self.program.send(f'request {url}')
        return wait_for_answer(self.program, mark, url)

    def test_every_document_and_a_missing_one_are_answered_as_on_linux(self):
        dist = self.session.path('dist')
        # As the page refers to them: percent-encoded where a path needs it.
        paths = sorted('/' + urllib.parse.quote(p.relative_to(dist).as_posix())
                       for p in dist.rglob('*') if p.is_file())
        self.assertIn('/index.html', paths)
        urls = [ORIGIN + p for p in paths] + [
            ORIGIN + '/settings', ORIGIN + '/', ORIGIN, ORIGIN + '/index.html?run=1#chart']
        for url in urls:
            with self.subTest(url):
                answer = self.request(url)
                expected, body = linux_answer(self.session, url)
                self.assertEqual(answer['status'], expected['status'])
                self.assertEqual(answer.get('header:Content-Type'), expected['content-type'])
                self.assertEqual(answer.get('header:Access-Control-Allow-Origin'), expected['allow-origin'])
                self.assertNotIn('header:Content-Security-Policy', answer)
                self.assertEqual((self.program.dir / answer['body']).read_bytes(), body)

    def test_the_first_load_was_answered_with_the_start_document(self):
        first = self.program.events('response')[0]
        self.assertEqual(first['uri'], ORIGIN + '/index.html')
        expected, body = linux_answer(self.session, first['uri'])
        self.assertEqual(first['status'], '200')
        self.assertEqual((self.program.dir / first['body']).read_bytes(), body)

    def test_other_origins_are_refused_and_nothing_goes_to_the_network(self):
        for url in ('https://example.com/assets/index.js', 'http://torkvane.localhost.example/index.html',
                    'http://localhost/index.html', 'file:///C:/windows/win.ini'):
            with self.subTest(url):
                answer = self.request(url)
                self.assertNotEqual(answer['event'], 'network_fetch', answer)
                self.assertEqual(answer['event'], 'response', answer)
                self.assertGreaterEqual(int(answer['status']), 400)
                self.assertEqual(int(answer['bytes']), 0)
        # blob: and data: stay WebView2's own: no answer of ours, and no fetch either.
        for url in ('blob:http://torkvane.localhost/4f1c', 'data:text/plain,hi'):
            with self.subTest(url):
                answer = self.request(url)
                self.assertIn(answer['event'], ('no_response', 'unfiltered'), answer)
        self.assertEqual(self.program.events('network_fetch'), [])


def wait_for_answer(program, mark, url):
    """The stand-in's record of the host's answer to the request for `url` after `mark`."""
    return program.wait_for(lambda: [e for e in program.log()[mark:] if e.get('uri') == url and
                                     e['event'] in ('response', 'no_response', 'unfiltered')],
                            f'the answer to {url}')[0]


if __name__ == '__main__':
    unittest.main()
