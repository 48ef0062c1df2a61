"""The installer package under wine, in a fresh prefix of its own (on the wine session's display):
a quiet per-user install, the installed program's start, an upgrade, a refused downgrade and the
uninstall, each read back from the prefix's files and registry.

The tests run in the order of their numbers: each goes on from the state the one before left."""
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import package
from harness import Session, wait_until, wine_path

CFG = package.config()
FILES = ('torkvane.exe', 'WebView2Loader.dll', 'LICENSE', 'THIRD-PARTY-NOTICES.txt', 'WebView2Loader-LICENSE.txt')
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
PRODUCTS_KEY = r'HKCU\Software\Microsoft\Installer\Products'


def registry(session, key):
    """{subkey: {value name: data}} below `key`, read with wine's reg (its output in a file)."""
    with tempfile.TemporaryFile() as out:
        subprocess.run(['wine', 'reg', 'query', key, '/s'], env=session.env, stdout=out,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        out.seek(0)
        text = out.read().decode('utf-8', errors='replace')
    found, current = {}, None
    for line in text.replace('\r', '').split('\n'):
        if line.startswith('HKEY_'):
            current = found.setdefault(line, {})
        elif line.startswith('    ') and current is not None:
            parts = line.strip().split('    ')
            current[parts[0]] = parts[2] if len(parts) > 2 else ''
    return found


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session.from_environment()
        cls.work = Path(tempfile.mkdtemp(prefix='installer-', dir=cls.session.dir))
        prefix = cls.work / 'prefix'
        prefix.mkdir()
        # A prefix of our own: what the package does can be told apart from everything else.
        # winemenubuilder off, or wine turns the shortcut into a menu entry of this machine.
        cls.session.env = dict(cls.session.env, WINEPREFIX=str(prefix),
                               WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d')
        subprocess.run(['wineserver', '-p'], env=cls.session.env, check=True, timeout=60)
        subprocess.run(['wineboot', '-i'], env=cls.session.env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        user = next((prefix / 'drive_c/users').glob('[!P]*'))  # the user's folder, not Public
        cls.local = user / 'AppData/Local'
        cls.folder = cls.local / 'Programs/Torkvane'
        cls.shortcut = user / 'AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Torkvane.lnk'
        cls.installer_folder = user / 'AppData/Roaming/Microsoft/Installer'
        # The user's own reports, which no step may touch.
        cls.reports = [user / 'Downloads/Mein_Fahrzeug_Dyno.pdf', user / 'Documents/Torkvane/Golf_Dyno.pdf']
        for index, report in enumerate(cls.reports):
            report.parent.mkdir(parents=True, exist_ok=True)
            report.write_bytes(b'%PDF-1.3\n% report ' + bytes([48 + index]))
        newer = package.exe_of_version(CFG['exe'], '0.2.0', cls.work / 'torkvane-0.2.0.exe')
        cls.packages = {'0.1.0': CFG['msi'], '0.2.0': package.build(CFG, '0.2.0', newer, cls.work),
                        '0.2.0 rebuilt': package.build(CFG, '0.2.0', newer, cls.work / 'rebuilt')}
        cls.exes = {'0.1.0': CFG['exe'], '0.2.0': newer, '0.2.0 rebuilt': newer}

    @classmethod
    def tearDownClass(cls):
        # The work folder stays for a look after a failure; the next session start removes it.
        subprocess.run(['wineserver', '-k'], env=cls.session.env, timeout=60, check=False)

    def msiexec(self, action, version):
        """msiexec quietly, with a full log; its status (wine cuts it to 8 bits) and the log."""
        log = self.work / f'msiexec-{action.strip("/")}-{version.replace(" ", "-")}.log'
        with open(self.work / 'msiexec.out', 'wb') as out:  # wine's helpers hold pipes open: a file
            status = subprocess.run(['wine', 'msiexec', action, wine_path(self.packages[version]), '/qn',
                                     '/l*v', wine_path(log)], env=self.session.env, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=300).returncode
        return status, log.read_bytes().decode('utf-16-le' if log.read_bytes()[:2] == b'\xff\xfe' else 'utf-8',
                                                errors='replace')

    def entries(self):
        """Our installed-apps entries: {subkey: values} (wine writes them under HKLM even for a
        per-user package) and the per-user product registrations."""
        apps = {k: v for k, v in registry(self.session, UNINSTALL_KEY).items() if v.get('DisplayName') == 'Torkvane'}
        products = {k: v for k, v in registry(self.session, PRODUCTS_KEY).items() if v.get('ProductName') == 'Torkvane'}
        return apps, products

    def assert_installed(self, version):
        for name in FILES:
            source = self.exes[version] if name == 'torkvane.exe' else {
                'WebView2Loader.dll': CFG['loader'], 'LICENSE': CFG['license'], 'THIRD-PARTY-NOTICES.txt': CFG['notices'],
                'WebView2Loader-LICENSE.txt': CFG['loader_license']}[name]
            with self.subTest(file=name):
                self.assertEqual((self.folder / name).read_bytes(), Path(source).read_bytes())
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()), sorted(FILES))
        apps, products = self.entries()
        self.assertEqual(len(apps), 1, apps)
        self.assertEqual(len(products), 1, products)
        entry = next(iter(apps.values()))
        self.assertEqual((entry['DisplayName'], entry['DisplayVersion'], entry['Publisher']),
                         ('Torkvane', version.split()[0], 'torkvane'))
        self.assertEqual((entry.get('NoModify'), entry.get('NoRepair')), ('0x1', '0x1'))
        self.assertEqual(entry['InstallLocation'].rstrip('\\').lower(), self.windows_path(self.folder).lower())
        return entry, next(iter(products.values()))

    def windows_path(self, path):
        relative = Path(path).relative_to(Path(self.session.env['WINEPREFIX']) / 'drive_c')
        return 'C:\\' + str(relative).replace('/', '\\')

    def unix_path(self, windows):
        assert windows[:3].upper() == 'C:\\', windows
        return Path(self.session.env['WINEPREFIX']) / 'drive_c' / windows[3:].replace('\\', '/')

    def assert_reports_untouched(self):
        for index, report in enumerate(self.reports):
            self.assertEqual(report.read_bytes(), b'%PDF-1.3\n% report ' + bytes([48 + index]))

    def test_1_install(self):
        status, log = self.msiexec('/i', '0.1.0')
        self.assertEqual(status, 0, log[-3000:])
        entry, product = self.assert_installed('0.1.0')
        # The entry's icon is the program icon that the package carries (ARPPRODUCTICON).
        self.assertEqual(self.unix_path(product['ProductIcon']).read_bytes(), CFG['icon'].read_bytes())
        self.assertEqual(entry['UninstallString'].split()[0].lower(), 'msiexec.exe')
        # Per user: nothing of ours in the machine's program folders.
        drive = Path(self.session.env['WINEPREFIX']) / 'drive_c'
        self.assertEqual([p for p in drive.glob('Program*/*') if 'torkvane' in p.name.lower()], [])
        self.assert_reports_untouched()

    def test_2_shortcut(self):
        link = package.read_lnk(self.shortcut)
        self.assertEqual(link['target'].lower(), self.windows_path(self.folder / 'torkvane.exe').lower())
        self.assertEqual(link['working_dir'].rstrip('\\').lower(), self.windows_path(self.folder).lower())
        self.assertEqual(link['name'], 'Compare dynamometer runs')
        self.assertEqual(link['icon_index'], 0)
        self.assertEqual(self.unix_path(link['icon_location']).read_bytes(), CFG['icon'].read_bytes())

    def test_3_the_installed_program_starts(self):
        """Started as the shortcut starts it: wine has no WebView2 Runtime, so the real loader beside
        the exe finds none and the program says so, then ends with 101."""
        with open(self.work / 'program.out', 'wb') as out:
            program = subprocess.Popen(['wine', str(self.folder / 'torkvane.exe')], cwd=self.folder,
                                       env=self.session.env, stdout=out, stderr=subprocess.STDOUT)
        try:
            dialog = wait_until(lambda: [w for w in self.session.windows() if w['title'] == 'Error'], 90,
                                'the missing-runtime dialog')[0]
            self.assertTrue([c for c in dialog['children'] if 'Could not find the WebView2 Runtime.' in c['text']])
            self.session.press(dialog['x11'], 'Return')  # OK
            self.assertEqual(program.wait(60), 101)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()

    def test_4_upgrade(self):
        status, log = self.msiexec('/i', '0.2.0')
        self.assertEqual(status, 0, log[-3000:])
        self.assert_installed('0.2.0')
        self.assertTrue(self.shortcut.exists())
        # A rebuild of the same version (a new product code) replaces it too: still one entry.
        status, log = self.msiexec('/i', '0.2.0 rebuilt')
        self.assertEqual(status, 0, log[-3000:])
        self.assert_installed('0.2.0 rebuilt')
        self.assert_reports_untouched()

    def test_5_downgrade_is_refused(self):
        """As a user starts it (with the installer's own window, not quiet): the installer says why
        and ends with ERROR_INSTALL_FAILURE; the newer version stays."""
        with open(self.work / 'downgrade.out', 'wb') as out:
            msiexec = subprocess.Popen(['wine', 'msiexec', '/i', wine_path(self.packages['0.1.0']), '/qb'],
                                       env=self.session.env, stdout=out, stderr=subprocess.STDOUT)
        try:
            box = wait_until(lambda: [w for w in self.session.windows() if w['title'] == 'Install Failed'], 90,
                             'the message that refuses the downgrade')[0]
            texts = [c['text'] for c in box['children'] if c['visible'] and c['text']]
            self.assertIn('A newer version of Torkvane is already installed. To install this older version, '
                          'uninstall Torkvane first in Settings, Apps, Installed apps.', texts)
            self.session.press(box['x11'], 'Return')  # OK
            self.assertEqual(msiexec.wait(60), 1603 & 0xFF, 'ERROR_INSTALL_FAILURE, cut to 8 bits by wine')
        finally:
            if msiexec.poll() is None:
                msiexec.kill()
                msiexec.wait()
        self.assert_installed('0.2.0 rebuilt')

    def test_6_uninstall(self):
        status, log = self.msiexec('/x', '0.2.0 rebuilt')
        self.assertEqual(status, 0, log[-3000:])
        self.assertFalse(self.folder.exists(), list(self.folder.iterdir()) if self.folder.exists() else '')
        self.assertFalse(self.shortcut.exists())
        self.assertEqual(self.entries(), ({}, {}))
        codes = [row['ProductCode'] for row in map(package.properties, self.packages.values())]
        self.assertEqual([p for p in self.installer_folder.glob('*') if p.name in codes], [])
        self.assert_reports_untouched()


if __name__ == '__main__':
    unittest.main()
