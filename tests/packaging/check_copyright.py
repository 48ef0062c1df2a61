#!/usr/bin/env python3
"""Checks a Debian package's copyright file against the web document's notices:
    check_copyright.py <copyright file> <ui/dist/.vite/third-party.json>
It must parse strictly as copyright-format 1.0 (python3-debian), hold our own `Files: *` paragraph
and one paragraph per npm package with its version, no CR line ends, and point to Debian's own
copies of Apache-2.0 and MPL-2.0 instead of pasting them."""
import json
import sys

from debian import copyright as dep5

path, notices = sys.argv[1], sys.argv[2]
raw = open(path, 'rb').read()
problems = []
if b'\r' in raw:
    problems.append('CR line ends')
with open(path, encoding='utf-8') as opened:
    parsed = dep5.Copyright(opened, strict=True)
paragraphs = list(parsed.all_files_paragraphs())
if not paragraphs or paragraphs[0].files != ('*',):
    problems.append('the first Files paragraph is not ours (Files: *)')
packages = json.load(open(notices, encoding='utf-8'))
by_files = {paragraph.files: paragraph for paragraph in paragraphs[1:]}
if len(paragraphs) - 1 != len(packages):
    problems.append(f'{len(paragraphs) - 1} component paragraphs for {len(packages)} packages')
for package in packages:
    paragraph = by_files.get((f"ui/node_modules/{package['name']}/*",))
    if paragraph is None:
        problems.append(f"no paragraph for {package['name']}")
        continue
    if f"{package['name']} {package['version']} " not in (paragraph.comment or ''):
        problems.append(f"{package['name']}: its paragraph does not say version {package['version']}")
    if not paragraph.copyright or not paragraph.license.synopsis:
        problems.append(f"{package['name']}: no copyright or licence")
    text = paragraph.license.text or ''
    for spdx in ('Apache-2.0', 'MPL-2.0'):
        if spdx in package['license'] and f'/usr/share/common-licenses/{spdx}' not in text:
            problems.append(f"{package['name']}: {spdx} does not point to /usr/share/common-licenses/{spdx}")
if 'TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION' in raw.decode('utf-8'):
    problems.append('the Apache License 2.0 is pasted in full')
if problems:
    sys.exit('the copyright file is wrong:\n  ' + '\n  '.join(problems))
print(f'{len(paragraphs)} Files paragraphs, strict copyright-format 1.0')
