#!/usr/bin/env python3
"""Checks what a built release says about itself: its SBOM and its notices.

    check_release.py <tree> <JUnit cases file to write>

<tree> is a tree that scripts/release.sh has built (release/, build-release/, ui/dist/). The package
list of the notices and the SBOM is compared with Vite's own list of the same build
(ui/dist/.vite/license.json, read from chunk.moduleIds), and the files that the SBOM names with
the downloads read here another way. Writes one JUnit test case per check; the status is 1 when
any fails.
"""
import hashlib
import json
import re
import subprocess
import sys
import tempfile
import traceback
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

TREE = Path(sys.argv[1]).resolve()
RELEASE = TREE / 'release'
VITE = TREE / 'ui/dist/.vite'


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def one(pattern):
    found = sorted(RELEASE.glob(pattern))
    assert len(found) == 1, f'{pattern} in {RELEASE}: {found}'
    return found[0]


def sbom():
    return json.loads(one('torkvane-*.cdx.json').read_text(encoding='utf-8'))


def vite_packages():
    return {f"{entry['name']}@{entry['version']}": entry for entry in json.loads((VITE / 'license.json').read_text())}


def npm_name(component):
    return (f"{component['group']}/" if 'group' in component else '') + f"{component['name']}@{component['version']}"


def check_sbom_is_valid_cyclonedx():
    result = subprocess.run(['node', str(TREE / 'tests/release/validate_sbom.mjs'), str(one('torkvane-*.cdx.json'))],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    assert sbom()['specVersion'] in ('1.5', '1.6')


def check_sbom_is_in_sha256sums():
    name = one('torkvane-*.cdx.json').name
    sums = (RELEASE / 'SHA256SUMS').read_text()
    assert re.search(rf'^[0-9a-f]{{64}} [ *]{re.escape(name)}$', sums, re.M), sums
    subprocess.run(['sha256sum', '-c', '--strict', '--quiet', 'SHA256SUMS'], cwd=RELEASE, check=True)


def download_files():
    """{download: {path: sha256}}, read without the SBOM's own readers: dpkg-deb -x, and the MSI
    against the zip, whose files it must install unchanged."""
    files = {}
    deb = one('torkvane_*.deb')
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(['dpkg-deb', '-x', str(deb), root], check=True)
        files[deb.name] = {str(path.relative_to(root)): sha256(path.read_bytes())
                           for path in Path(root).rglob('*') if path.is_file() and not path.is_symlink()}
    archive = one('*-windows-x64.zip')
    with zipfile.ZipFile(archive) as opened:
        files[archive.name] = {name: sha256(opened.read(name)) for name in opened.namelist()}
    files[one('*-windows-x64.msi').name] = files[archive.name]
    return files


def check_sbom_names_every_file_of_every_download():
    bill = sbom()
    named = {component['name']: component for component in bill['components'] if component['type'] == 'file'}
    expected = download_files()
    assert set(named) == set(expected), (sorted(named), sorted(expected))
    for download, files in expected.items():
        component = named[download]
        assert component['hashes'] == [{'alg': 'SHA-256', 'content': sha256((RELEASE / download).read_bytes())}]
        got = {member['name']: member['hashes'][0]['content'] for member in component['components']}
        assert got == files, f'{download}: {sorted(set(got) ^ set(files))} or their SHA-256 differ'


def check_package_lists_match_vites_own_reading():
    vite = set(vite_packages())
    assert len(vite) > 0
    ours = {f"{p['name']}@{p['version']}" for p in json.loads((VITE / 'third-party.json').read_text())}
    in_sbom = {npm_name(c) for c in sbom()['components'] if c.get('purl', '').startswith('pkg:npm/')}
    assert ours == vite, f'notices {sorted(ours ^ vite)}'
    assert in_sbom == vite, f'SBOM {sorted(in_sbom ^ vite)}'
    purls = {c.get('purl', '').split('@')[0] for c in sbom()['components']}
    for native in ('pkg:github/google/brotli', 'pkg:nuget/Microsoft.Web.WebView2',
                   'pkg:deb/debian/mingw-w64-x86-64-dev'):
        assert native in purls, f'{native} not in the SBOM'


def check_windows_downloads_carry_the_builds_notices():
    built = (TREE / 'build-release/windows/THIRD-PARTY-NOTICES.txt').read_bytes()
    with zipfile.ZipFile(one('*-windows-x64.zip')) as opened:
        assert opened.read('THIRD-PARTY-NOTICES.txt') == built
        assert 'LICENSE' in opened.namelist()
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(['msiextract', '-C', work, str(one('*-windows-x64.msi'))], capture_output=True, check=True)
        installed = {path.name: path for path in Path(work).rglob('*') if path.is_file()}
        assert installed['THIRD-PARTY-NOTICES.txt'].read_bytes() == built
        assert installed['THIRD-PARTY-NOTICES.txt'].parent == installed['LICENSE'].parent == \
            installed['torkvane.exe'].parent
    text = built.decode('utf-8')
    for key, entry in vite_packages().items():
        name, version = key.rsplit('@', 1)
        assert f'\n{name} {version} (' in text, f'{key} has no heading in the notices'
        licence = entry.get('text', '').replace('\r\n', '\n').strip()
        assert licence and licence in text, f'the notices lack the full licence text of {key}'


CHECKS = [check_sbom_is_valid_cyclonedx, check_sbom_is_in_sha256sums, check_sbom_names_every_file_of_every_download,
          check_package_lists_match_vites_own_reading, check_windows_downloads_carry_the_builds_notices]


def main():
    cases, failed = [], 0
    for check in CHECKS:
        name = check.__name__.removeprefix('check_').replace('_', ' ')
        try:
            check()
            print(f'passed: {name}')
            cases.append(f'<testcase classname="release" name="{escape(name)}"/>')
        except Exception:  # every failure becomes its case's message
            failed += 1
            message = traceback.format_exc(limit=2)
            print(f'FAILED: {name}\n{message}', file=sys.stderr)
            cases.append(f'<testcase classname="release" name="{escape(name)}"><failure>{escape(message)}</failure>'
                         '</testcase>')
    Path(sys.argv[2]).write_text(''.join(cases), encoding='utf-8')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
