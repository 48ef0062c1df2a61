"""What the installer-package tests share: the build's facts about the package (package.json,
written by cmake/windows.cmake), the package's tables read back with msiinfo, packages of other
versions built the way the build builds its own, and Windows shortcut (.lnk) files read back."""
import json
import os
import shutil
import struct
import subprocess
import tempfile
from pathlib import Path

import pefile


def config():
    with open(os.environ['TORKVANE_PACKAGE_CONFIG'], encoding='utf-8') as f:
        found = json.load(f)
    for key in ('msi', 'exe', 'loader', 'license', 'notices', 'loader_license', 'icon', 'source'):
        found[key] = Path(found[key])
    return found


def table(msi, name):
    """The rows of one table as dicts, read with msiinfo (an .idt: names, types, key line, rows)."""
    # msiinfo writes the streams of a table's binary column into a folder of the current one.
    with tempfile.TemporaryDirectory() as scratch:
        out = subprocess.run(['msiinfo', 'export', str(Path(msi).resolve()), name], check=True,
                             capture_output=True, cwd=scratch).stdout
    lines = out.decode('utf-8').replace('\r', '').split('\n')
    columns = lines[0].split('\t')
    return [dict(zip(columns, line.split('\t'))) for line in lines[3:] if line]


def properties(msi):
    return {row['Property']: row['Value'] for row in table(msi, 'Property')}


def summary(msi):
    out = subprocess.run(['msiinfo', 'suminfo', str(msi)], check=True, capture_output=True).stdout.decode()
    return dict(line.split(': ', 1) for line in out.splitlines() if ': ' in line)


def extract(msi, folder):
    """The package's files as msiextract lays them out, {path relative to the folder: bytes}."""
    folder = Path(folder)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    subprocess.run(['msiextract', '-C', str(folder), str(msi)], check=True, capture_output=True)
    return {p.relative_to(folder).as_posix(): p.read_bytes() for p in folder.rglob('*') if p.is_file()}


def build(cfg, version, exe, folder):
    """A package of another version, with another exe, made exactly as the build makes its own."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    output = folder / f'torkvane-{version}.msi'
    subprocess.run([cfg['cmake'], *cfg['msi_args'], f'-DVERSION={version}', f'-DEXE={exe}',
                    f'-DWORK_DIR={folder / ("work-" + version)}', f'-DOUTPUT={output}', '-P', cfg['msi_script']],
                   check=True, capture_output=True)
    return output


def exe_of_version(exe, version, output):
    """A copy of torkvane.exe whose version record says `version` (same length as the build's): the
    program of a later build, as far as an installer can tell."""
    data = bytearray(Path(exe).read_bytes())
    pe = pefile.PE(data=bytes(data))
    start = end = None
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if rtype.id == 16:  # RT_VERSION
            entry = rtype.directory.entries[0].directory.entries[0].data.struct
            start = pe.get_offset_from_rva(entry.OffsetToData)
            end = start + entry.Size
    record = bytes(data[start:end])
    fixed = record.index(struct.pack('<I', 0xFEEF04BD))
    old = pe.VS_FIXEDFILEINFO[0]
    old_text = '{}.{}.{}'.format(old.FileVersionMS >> 16, old.FileVersionMS & 0xFFFF, old.FileVersionLS >> 16)
    assert len(old_text) == len(version), (old_text, version)
    major, minor, patch = (int(n) for n in version.split('.'))
    # dwFileVersionMS, dwFileVersionLS, dwProductVersionMS, dwProductVersionLS
    versions = struct.pack('<IIII', major << 16 | minor, patch << 16, major << 16 | minor, patch << 16)
    record = record[:fixed + 8] + versions + record[fixed + 24:]
    record = record.replace((old_text + '\0').encode('utf-16-le'), (version + '\0').encode('utf-16-le'))
    data[start:end] = record
    Path(output).write_bytes(bytes(data))
    return Path(output)


LNK_UNICODE, LNK_HAS = 0x80, {'id_list': 0x1, 'link_info': 0x2, 'name': 0x4, 'relative_path': 0x8,
                               'working_dir': 0x10, 'arguments': 0x20, 'icon_location': 0x40}


def read_lnk(path):
    """A shell link's target, working folder, icon and description ([MS-SHLLINK])."""
    data = Path(path).read_bytes()
    assert data[:4] == b'\x4c\0\0\0', f'{path} is no shell link'
    flags, = struct.unpack_from('<I', data, 0x14)
    icon_index, = struct.unpack_from('<i', data, 0x38)
    at, found = 0x4C, {'icon_index': icon_index}
    if flags & LNK_HAS['id_list']:
        at += 2 + struct.unpack_from('<H', data, at)[0]
    if flags & LNK_HAS['link_info']:
        size, header_size, info_flags, _, base_offset = struct.unpack_from('<IIIII', data, at)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header_size >= 0x24:
                unicode_offset, = struct.unpack_from('<I', data, at + 0x1C)
                text = data[at + unicode_offset:at + size].decode('utf-16-le')
            else:
                text = data[at + base_offset:at + size].decode('latin-1')
            found['target'] = text.split('\0')[0]
        at += size
    for name in ('name', 'relative_path', 'working_dir', 'arguments', 'icon_location'):
        if flags & LNK_HAS[name]:
            count, = struct.unpack_from('<H', data, at)
            width = 2 if flags & LNK_UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            # wine counts the closing NUL in (Windows does not)
            found[name] = raw.decode('utf-16-le' if width == 2 else 'latin-1').rstrip('\0')
            at += 2 + count * width
    found['extra'] = data[at:]
    return found
