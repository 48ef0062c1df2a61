#!/usr/bin/env python3
"""Writes the release's software bill of materials (CycloneDX 1.6, JSON).

    sbom.py --release <folder> --web <third-party.json> --native <resolved native.json>
            --version <v> --out <file>

It names every download in the folder and every file in each download with its SHA-256, and every
third-party component with its purl, licence and copyright. Nothing in it comes from the clock: its
time is SOURCE_DATE_EPOCH and its serial number is derived from its content, so the same downloads
give the same bytes.
"""
import argparse
import hashlib
import io
import json
import os
import subprocess
import sys
import tarfile
import tempfile
import time
import uuid
import zipfile
from pathlib import Path

from components import effective_license, load_json, parse_spdx

SCHEMA = 'http://cyclonedx.org/schema/bom-1.6.schema.json'


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def deb_members(path):
    tar = subprocess.run(['dpkg-deb', '--fsys-tarfile', str(path)], capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        for member in archive.getmembers():
            if member.isfile():
                yield member.name.removeprefix('./'), archive.extractfile(member).read()


def zip_members(path):
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if not info.is_dir():
                yield info.filename, archive.read(info)


def msi_members(path):
    """The files the installer installs, by their path under the install folder (msiextract, msitools)."""
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(['msiextract', '-C', work, str(path)], capture_output=True, check=True)
        for root, _, files in os.walk(work):
            for name in files:
                file = Path(root, name)
                yield file.name, file.read_bytes()


READERS = {'.deb': deb_members, '.zip': zip_members, '.msi': msi_members}


def licenses(expression):
    tree = parse_spdx(expression)
    if tree[0] == 'id' and not tree[1].startswith('LicenseRef-'):
        return [{'license': {'id': tree[1]}}]
    return [{'expression': expression}]


def download_component(path):
    members = sorted(READERS[path.suffix](path))
    return {
        'type': 'file',
        'bom-ref': f'download:{path.name}',
        'name': path.name,
        'hashes': [{'alg': 'SHA-256', 'content': sha256(path.read_bytes())}],
        'components': [{
            'type': 'file',
            'bom-ref': f'download:{path.name}:{name}',
            'name': name,
            'hashes': [{'alg': 'SHA-256', 'content': sha256(data)}],
        } for name, data in members],
    }


def in_downloads(names):
    return [{'name': 'torkvane:download', 'value': name} for name in names]


def npm_component(package, downloads):
    group, _, name = package['name'].rpartition('/')
    component = {'type': 'library', 'bom-ref': package['purl']}
    if group:
        component['group'] = group
    component.update({
        'name': name,
        'version': package['version'],
        'description': 'bundled into the web document that the program carries',
        'licenses': licenses(effective_license(package)),
        'copyright': '\n'.join(package['copyright']),
        'purl': package['purl'],
    })
    if package['embedded']:
        component['components'] = [{
            'type': 'library',
            'bom-ref': f"{package['purl']}#{code['what']}",
            'name': code['what'],
            'licenses': licenses(code['license']),
            'copyright': '\n'.join(line.strip() for line in code['notice'].split('\n')
                                   if 'copyright' in line.lower())[:1000],
        } for code in package['embedded']]
    component['properties'] = in_downloads(downloads)
    return component


def native_component(part, downloads):
    return {
        'type': 'library',
        'bom-ref': f"native:{part['name']}",
        'name': part['name'],
        'version': part['version'],
        'description': part['what'],
        'licenses': licenses(part['license']),
        'copyright': '\n'.join(part['copyright']),
        'purl': part['purl'],
        'properties': in_downloads(downloads),
    }


def bill(release, web, native, version, epoch):
    downloads = sorted(path for path in release.iterdir() if path.suffix in READERS)
    everywhere = [path.name for path in downloads]
    windows = [path.name for path in downloads if path.suffix in ('.zip', '.msi')]
    libraries = [npm_component(package, everywhere) for package in web]
    libraries += [native_component(part, windows) for part in native]
    document = {
        '$schema': SCHEMA,
        'bomFormat': 'CycloneDX',
        'specVersion': '1.6',
        'serialNumber': None,
        'version': 1,
        'metadata': {
            'timestamp': time.strftime('%Y-%m-%dT%H:%M:%SZ', time.gmtime(epoch)),
            'component': {
                'type': 'application',
                'bom-ref': 'torkvane',
                'name': 'torkvane',
                'version': version,
                'description': 'Compare dynamometer runs',
                'licenses': [{'license': {'id': 'MIT'}}],
                'purl': f'pkg:generic/torkvane@{version}',
            },
        },
        'components': [download_component(path) for path in downloads] + libraries,
        'dependencies': [{'ref': 'torkvane', 'dependsOn': [library['bom-ref'] for library in libraries]}],
    }
    # The serial number: a name-based UUID of everything else in the document.
    content = json.dumps(document, sort_keys=True, ensure_ascii=False).encode()
    document['serialNumber'] = uuid.uuid5(uuid.NAMESPACE_URL, 'torkvane-sbom:' + sha256(content)).urn
    return document


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--release', required=True)
    parser.add_argument('--web', required=True)
    parser.add_argument('--native', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    if 'SOURCE_DATE_EPOCH' not in os.environ:
        parser.error('SOURCE_DATE_EPOCH is not set: the bill takes its time from it')
    epoch = int(os.environ['SOURCE_DATE_EPOCH'])
    document = bill(Path(args.release), load_json(args.web), load_json(args.native), args.version, epoch)
    Path(args.out).write_text(json.dumps(document, indent=2, ensure_ascii=False) + '\n', encoding='utf-8')
    return 0


if __name__ == '__main__':
    sys.exit(main())
