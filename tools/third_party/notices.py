#!/usr/bin/env python3
"""Writes the notices that travel with a download.

    notices.py windows --web <third-party.json> --native <resolved native.json> --version <v> --out <file>
        THIRD-PARTY-NOTICES.txt of the zip and the installer: the native parts, then every npm package
        of the web document, each with its full licence text and the licence comments of its code.
    notices.py debian --web <third-party.json> --license <LICENSE> --out <file>
        /usr/share/doc/torkvane/copyright in Debian's machine-readable format (copyright-format 1.0):
        our own paragraph, then one per npm package embedded in the program. Apache-2.0 and MPL-2.0
        point to /usr/share/common-licenses, as Debian does.
"""
import argparse
import sys
import textwrap
from pathlib import Path

from components import debian_license, effective_license, load_json

RULE = '=' * 78
LINE = '-' * 78


def wrap(text, indent='', hang=''):
    return textwrap.wrap(text, width=78, initial_indent=indent, subsequent_indent=indent + hang,
                         break_long_words=False, break_on_hyphens=False)


def package_heading(package):
    return f"{package['name']} {package['version']} ({effective_license(package)})"


def windows_notices(web, native, version):
    out = [
        f'Torkvane {version}: third-party notices',
        '',
        'Torkvane itself is under the MIT licence (see LICENSE). torkvane.exe also contains, and',
        'WebView2Loader.dll beside it is, the code of others listed here, each under its own licence.',
        '',
        RULE,
        'Native code in torkvane.exe, and WebView2Loader.dll',
        RULE,
    ]
    for part in native:
        out += ['', LINE, f"{part['name']} {part['version']} ({part['license']})", *wrap(part['what'])]
        for archive in part['linked']:
            members = ', '.join(member for member in archive['members']) or 'linked whole'
            out += wrap(f"from {archive['archive']}: {members}", indent='  ', hang='    ')
        for key in ('line', 'note'):
            if key in part:
                out += ['', *wrap(part[key])]
        for text in part.get('texts', []):
            out += ['', text]
    out += ['', '', RULE, 'npm packages in the web document, which torkvane.exe serves to its window', RULE]
    for package in web:
        out += ['', LINE, package_heading(package), package['purl']]
        if 'overrideReason' in package:
            out.append(f"Licence field \"{package['declaredLicense']}\"; applied: {package['license']} "
                       f"({package['overrideReason']})")
        for code in package['embedded']:
            out.append(f"Contains {code['what']} under {code['license']} (its notice below).")
        out += ['', f"{package['licenseFile']}:", '', package['licenseText']]
        if package['legalComments']:
            out += ['', 'Licence comments in its code:']
            for comment in package['legalComments']:
                out += [''] + ['    ' + line if line else '' for line in comment.split('\n')]
    return '\n'.join(line.rstrip() for line in out) + '\n'


# What a paragraph of copyright-format 1.0 needs: a continuation line starts with a space, an empty
# line is " .".
def field_body(text):
    return '\n'.join(' ' + line.rstrip() if line.strip() else ' .' for line in text.split('\n'))


COMMON = {
    'Apache-2.0': 'the Apache License, Version 2.0',
    'MPL-2.0': 'the Mozilla Public License, Version 2.0',
}


def common_license_text(package):
    """The licence text of a package under Apache-2.0 or MPL-2.0: a pointer to Debian's own copies."""
    ids = [id for id in COMMON if id in package['license']]
    if not ids:
        return None
    lines = [f"{package['name']} is licensed under " + ' or '.join(COMMON[id] for id in ids) + '.', '']
    lines += [f'On Debian systems the full text of {COMMON[id]} is in /usr/share/common-licenses/{id}.' for id in ids]
    return '\n'.join(lines)


def debian_copyright(web, license_text):
    our_copyright = [line for line in license_text.split('\n') if line.lower().startswith('copyright')]
    our_text = license_text.split('\n')
    # LICENSE: a title, its copyright line, then the permission text.
    permission = '\n'.join(our_text[our_text.index(our_copyright[0]) + 1:]).strip('\n')
    paragraphs = [
        'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
        'Upstream-Name: Torkvane\n'
        'Upstream-Contact: The Torkvane developers <developers@torkvane.invalid>\n'
        'Source: https://torkvane.com',
        'Files: *\n'
        'Copyright: ' + '\n '.join(line.removeprefix('Copyright (c) ') for line in our_copyright) + '\n'
        'License: Expat\n' + field_body(permission),
    ]
    for package in web:
        text = common_license_text(package) or package['licenseText']
        if package['legalComments']:
            text += '\n\nLicence comments in its code:\n\n' + '\n\n'.join(package['legalComments'])
        comment = (f"{package['name']} {package['version']} from npm ({package['purl']}), bundled into the web "
                   'document that /usr/bin/torkvane carries.')
        for code in package['embedded']:
            comment += f" It contains {code['what']} under {code['license']}."
        if 'overrideReason' in package:
            comment += f" Its licence field says \"{package['declaredLicense']}\": {package['overrideReason']}."
        copyright_lines = package['copyright'] or [f"the authors of {package['name']}"]
        paragraphs.append(
            f"Files: ui/node_modules/{package['name']}/*\n"
            'Copyright: ' + '\n '.join(copyright_lines) + '\n'
            f'License: {debian_license(effective_license(package))}\n' + field_body(text) + '\n'
            'Comment:\n' + field_body(comment))
    return '\n\n'.join(paragraphs) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('kind', choices=['windows', 'debian'])
    parser.add_argument('--web', required=True)
    parser.add_argument('--native')
    parser.add_argument('--license')
    parser.add_argument('--version')
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    web = load_json(args.web)
    if args.kind == 'windows':
        text = windows_notices(web, load_json(args.native), args.version)
    else:
        license_text = Path(args.license).read_text(encoding='utf-8').replace('\r\n', '\n')
        text = debian_copyright(web, license_text)
    out = Path(args.out)
    part = out.with_name(out.name + '.part')
    part.write_text(text, encoding='utf-8', newline='\n')
    part.replace(out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
