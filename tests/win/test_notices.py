"""The native notices against the link map of torkvane.exe: every static archive and foreign object
that the link used has its entry, and an archive without one stops the build, named."""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import package

CFG = package.config()
TOOLS = Path(CFG['source']) / 'tools/third_party'
sys.path.insert(0, str(TOOLS))
import link_map  # noqa: E402  (from the build's own tools)


def check(map_file, out):
    return subprocess.run([sys.executable, str(TOOLS / 'link_map.py'), '--map', str(map_file), '--native',
                           CFG['native_notices'], '--build', CFG['build'], '--out', str(out)],
                          capture_output=True, text=True)


class NativeNotices(unittest.TestCase):
    def test_every_archive_in_the_link_map_has_its_entry(self):
        inputs = link_map.linked_inputs(Path(CFG['link_map']).read_text(errors='replace'), CFG['build'])
        names = {os.path.basename(path) for path in inputs}
        # What a static mingw-w64 link of a C++ program pulls in, and our brotli.
        for expected in ('libbrotlidec.a', 'libstdc++.a', 'libmingwex.a', 'crt2.o'):
            self.assertIn(expected, names)
        self.assertTrue(names & {'libpthread.a', 'libwinpthread.a'}, names)
        with tempfile.TemporaryDirectory() as work:
            result = check(CFG['link_map'], Path(work) / 'native.json')
            self.assertEqual(result.returncode, 0, result.stderr)
            resolved = json.loads((Path(work) / 'native.json').read_text())
        covered = {archive['archive'] for part in resolved for archive in part['linked']}
        self.assertEqual(covered, names)
        self.assertIn('pkg:nuget/Microsoft.Web.WebView2@1.0.2903.40', {part['purl'] for part in resolved})

    def test_an_archive_without_an_entry_stops_the_build(self):
        text = Path(CFG['link_map']).read_text(errors='replace')
        added = text.replace('Archive member included to satisfy reference by file (symbol)\n\n',
                             'Archive member included to satisfy reference by file (symbol)\n\n'
                             '/usr/x86_64-w64-mingw32/lib/libunreviewed.a(unreviewed.o)\n'
                             '                              main.o (unreviewed_call)\n', 1)
        self.assertNotEqual(added, text)
        with tempfile.TemporaryDirectory() as work:
            (Path(work) / 'torkvane.map').write_text(added)
            result = check(Path(work) / 'torkvane.map', Path(work) / 'native.json')
            self.assertNotEqual(result.returncode, 0)
            self.assertIn('/usr/x86_64-w64-mingw32/lib/libunreviewed.a', result.stderr)
            self.assertFalse((Path(work) / 'native.json').exists())


if __name__ == '__main__':
    unittest.main()
