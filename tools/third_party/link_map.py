#!/usr/bin/env python3
"""Checks the native notices against the link map of torkvane.exe and resolves them for packaging.

    link_map.py --map <torkvane.map> --native <native.json> --build <build folder> --out <resolved.json>

Every static archive that the link took a member from, and every object file it loaded that is not
one of this build's own, must be covered by an entry of the native notices file; the link fails
otherwise, naming what has no entry. A part that a Debian package installed gets that package's
name and version (dpkg), so the notices and the SBOM say exactly what was linked.
"""
import argparse
import json
import os
import re
import subprocess
import sys
from pathlib import Path

MEMBER = re.compile(r'^(\S+\.a)\((\S+)\)$')
LOAD = re.compile(r'^LOAD (\S+)$')


def linked_inputs(map_text, build_dir):
    """{path of an archive or foreign object: [members]} that the map says the link used."""
    inputs = {}
    lines = map_text.splitlines()
    in_members = False
    for line in lines:
        if line.startswith('Archive member included to satisfy reference by file'):
            in_members = True
            continue
        if in_members and (line.startswith('Discarded input sections') or line.startswith('Memory Configuration')
                           or line.startswith('Allocating common symbols')):
            in_members = False
        if in_members:
            match = MEMBER.match(line.strip())
            # CMake links a target's own objects as CMakeFiles/<target>.dir/objects.a.
            if match and not line.startswith(' ') and not match.group(1).startswith('CMakeFiles/'):
                inputs.setdefault(os.path.normpath(match.group(1)), []).append(match.group(2))
            continue
        match = LOAD.match(line.strip())
        if match and match.group(1).endswith('.o'):
            path = os.path.normpath(match.group(1))
            if not os.path.isabs(path) or not path.startswith(os.path.normpath(build_dir) + os.sep):
                inputs.setdefault(path, [])
    return inputs


def debian_owners(paths):
    """{path: (package, version, architecture)} of the Debian packages that installed the files (one
    dpkg-query for all: each call reads dpkg's whole file list)."""
    real = {os.path.realpath(path): path for path in paths}
    if not real:
        return {}
    found = subprocess.run(['dpkg-query', '-S', *real], capture_output=True, text=True).stdout
    owners = {}
    for line in found.splitlines():
        package, _, file = line.partition(': ')
        if file in real and ',' not in package:
            owners[real[file]] = package.split(':')[0]
    if not owners:
        return {}
    fields = subprocess.run(['dpkg-query', '-W', '-f', '${Package} ${Version} ${Architecture}\n',
                             *sorted(set(owners.values()))], capture_output=True, text=True).stdout
    versions = {line.split()[0]: tuple(line.split()) for line in fields.splitlines() if line.strip()}
    return {path: versions[package] for path, package in owners.items() if package in versions}


# What dlltool names the members of an import library lib<dll>.a: a head, a tail and one stub per
# imported function. They hold no code of their own beyond the call into the DLL.
IMPORT_STUB = re.compile(r'^lib[\w.+-]+?(h|t|s\d{5})\.o$')


def resolve(native, inputs, notices_dir):
    by_name = {}
    for index, component in enumerate(native['components']):
        for name in component.get('archives', []):
            by_name[name] = index
    # An import library of another Windows DLL, which a new compiler release may link, falls to the
    # entry for import libraries when all it gave are import stubs.
    stubs = next((index for index, component in enumerate(native['components']) if component.get('importLibraries')),
                 None)
    for path, members in inputs.items():
        name = os.path.basename(path)
        if name not in by_name and stubs is not None and members and all(IMPORT_STUB.match(m) for m in members):
            by_name[name] = stubs
    missing = sorted(path for path in inputs if os.path.basename(path) not in by_name)
    if missing:
        raise SystemExit('The link of torkvane.exe pulled in code that the native notices do not cover; add it to '
                         'packaging/third-party/native.json with its licence:\n  ' + '\n  '.join(missing))

    debian = [path for path in inputs if native['components'][by_name[os.path.basename(path)]].get('fromDebian')]
    try:
        owners = debian_owners(debian)
    except OSError:  # no dpkg: the parts cannot be named by their Debian packages
        owners = {}
    resolved = []
    for index, component in enumerate(native['components']):
        used = sorted((path, inputs[path]) for path in inputs if by_name[os.path.basename(path)] == index)
        if not used and 'files' not in component:
            continue  # nothing of it is in this link
        groups = {}
        for path, members in used:
            owner = owners.get(path) if component.get('fromDebian') else None
            groups.setdefault(owner, []).append({'archive': os.path.basename(path),
                                                 'members': sorted(set(members))})
        for owner, archives in (groups.items() if groups else [(None, [])]):
            part = {key: value for key, value in component.items()
                    if key not in ('archives', 'fromDebian', 'importLibraries')}
            if owner is not None:
                package, version, arch = owner
                part['version'] = version
                part['debianPackage'] = package
                part['purl'] = f'pkg:deb/debian/{package}@{version}?arch={arch}'
                if len(groups) > 1:
                    part['name'] = f"{component['name']} ({package})"
            elif component.get('fromDebian'):
                raise SystemExit(f"No Debian package owns {archives[0]['archive']} of {component['name']}: "
                                 'the native notices cannot name its version')
            part['linked'] = archives
            texts = [component[key] for key in ('text',) if key in component] + component.get('moreText', [])
            part['texts'] = [(notices_dir / text).read_text(encoding='utf-8').rstrip('\n') for text in texts]
            part.pop('text', None)
            part.pop('moreText', None)
            resolved.append(part)
    return resolved


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--map', required=True)
    parser.add_argument('--native', required=True)
    parser.add_argument('--build', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    native_path = Path(args.native)
    native = json.loads(native_path.read_text(encoding='utf-8'))
    inputs = linked_inputs(Path(args.map).read_text(encoding='utf-8', errors='replace'), args.build)
    resolved = resolve(native, inputs, native_path.parent)
    out = Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(resolved, indent=2, ensure_ascii=False) + '\n', encoding='utf-8')
    return 0


if __name__ == '__main__':
    sys.exit(main())
