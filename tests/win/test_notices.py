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
    return subprocess.run([sys.executable, '-B', str(TOOLS / 'link_map.py'), '--map', str(map_file), '--native',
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

    def with_member(self, work, member):
        """The real link map with one more archive member in it, checked."""
        text = Path(CFG['link_map']).read_text(errors='replace')
        heading = 'Archive member included to satisfy reference by file (symbol)\n\n'
        added = text.replace(heading, f'{heading}{member}\n                              main.o (a_call)\n', 1)
        self.assertNotEqual(added, text)
        (Path(work) / 'torkvane.map').write_text(added)
        return check(Path(work) / 'torkvane.map', Path(work) / 'native.json')

    def test_an_archive_without_an_entry_stops_the_build(self):
        with tempfile.TemporaryDirectory() as work:
            result = self.with_member(work, '/usr/x86_64-w64-mingw32/lib/libunreviewed.a(unreviewed.o)')
            self.assertNotEqual(result.returncode, 0)
            self.assertIn('/usr/x86_64-w64-mingw32/lib/libunreviewed.a', result.stderr)
            self.assertFalse((Path(work) / 'native.json').exists())

    def test_an_import_library_of_another_dll_falls_to_the_import_libraries(self):
        with tempfile.TemporaryDirectory() as work:
            result = self.with_member(work, '/usr/x86_64-w64-mingw32/lib/libbcrypt.a(libbcrypts00012.o)')
            self.assertEqual(result.returncode, 0, result.stderr)
            resolved = json.loads((Path(work) / 'native.json').read_text())
        imports = next(part for part in resolved if part['name'] == 'mingw-w64 import libraries')
        self.assertIn({'archive': 'libbcrypt.a', 'members': ['libbcrypts00012.o']}, imports['linked'])


if __name__ == '__main__':
    unittest.main()
