"""The installer package read back with msitools, as Windows Installer will read it: who and what it
installs, where, per user, its shortcut, its upgrade rules, and the very files the build made."""
import re
import tempfile
import time
import unittest
from pathlib import Path

import package

CFG = package.config()
MSI = CFG['msi']
LOCAL_APP_DATA_PROGRAMS = ['INSTALLDIR', 'UserPrograms', 'LocalAppDataFolder', 'TARGETDIR']


def source_identifier():
    """The application identifier that the program gives itself (its configuration's source)."""
    text = (CFG['source'] / 'src/lib/app_config.cpp').read_text(encoding='utf-8')
    return re.search(r'identifier\s*=\s*"([^"]+)"', text).group(1)


class Properties(unittest.TestCase):
    def test_product_and_scope(self):
        props = package.properties(MSI)
        for name, value in (('ProductName', 'Torkvane'), ('ProductVersion', '0.1.0'), ('Manufacturer', 'torkvane'),
                            ('UpgradeCode', '{918D4E24-2714-4B54-8A98-8B02B2E7FD84}'),
                            ('ARPPRODUCTICON', 'torkvane.ico'), ('ARPNOMODIFY', '1'), ('ARPNOREPAIR', '1')):
            with self.subTest(name):
                self.assertEqual(props.get(name), value)
        self.assertRegex(props['ProductCode'], r'^\{[0-9A-F-]{36}\}$')
        # Per user: no ALLUSERS (a per-machine install would need it), nothing that asks for elevation.
        self.assertNotIn('ALLUSERS', props)
        self.assertNotIn('MSIINSTALLPERUSER', props)
        info = package.summary(MSI)
        word_count = int(info['Source'].split()[0])
        self.assertTrue(word_count & 8, 'the summary must say that no elevation is needed')
        self.assertTrue(word_count & 2, 'the files are compressed into the package')
        self.assertEqual(info['Template'], 'x64;1033')
        self.assertEqual(info['Author'], 'torkvane')

    def test_each_package_is_a_new_product_under_one_upgrade_code(self):
        """The product and package codes follow the package: a rebuild of the same one is the same
        bytes; another version, or the same version with another exe, gets new codes."""
        def codes(msi):
            props = package.properties(msi)
            return props['ProductCode'], package.summary(msi)['Revision number (UUID)'], props['UpgradeCode']

        product, package_code, upgrade = codes(MSI)
        self.assertRegex(package_code, r'^\{[0-9A-F-]{36}\}$')
        self.assertNotEqual(product, package_code)
        with tempfile.TemporaryDirectory() as folder:
            again = package.build(CFG, '0.1.0', CFG['exe'], Path(folder) / 'again')
            self.assertEqual(again.read_bytes(), MSI.read_bytes())
            for version in ('0.1.0', '0.2.0'):
                with self.subTest(version=version):
                    exe = package.exe_of_version(CFG['exe'], version, Path(folder) / f'torkvane-{version}.exe')
                    if version == '0.1.0':  # the same version with another exe: a rebuilt program
                        exe.write_bytes(exe.read_bytes() + b'\0')
                    other = codes(package.build(CFG, version, exe, Path(folder) / version))
                    self.assertNotEqual(other[0], product)
                    self.assertNotEqual(other[1], package_code)
                    self.assertEqual(other[2], upgrade)

    def test_summary_times_are_the_source_date(self):
        epoch = next(int(arg.split('=', 1)[1]) for arg in CFG['msi_args'] if arg.startswith('-DSOURCE_DATE_EPOCH='))
        # msiinfo shows them in local time, as ctime() does.
        stamp = time.ctime(epoch)
        info = package.summary(MSI)
        self.assertEqual((info['Created'], info['Last saved']), (stamp, stamp))

    def test_upgrade_rules(self):
        code = package.properties(MSI)['UpgradeCode']
        rows = {row['ActionProperty']: row for row in package.table(MSI, 'Upgrade')}
        self.assertEqual(set(rows), {'WIX_UPGRADE_DETECTED', 'WIX_DOWNGRADE_DETECTED'})
        upgrade, downgrade = rows['WIX_UPGRADE_DETECTED'], rows['WIX_DOWNGRADE_DETECTED']
        # Every version up to and including this one is removed: a rebuild of the same version too.
        self.assertEqual((upgrade['UpgradeCode'], upgrade['VersionMin'], upgrade['VersionMax']), (code, '', '0.1.0'))
        self.assertEqual(int(upgrade['Attributes']) & (512 | 2), 512)  # max inclusive, not only detected
        # A newer installed version is only detected, and stops this install with a message.
        self.assertEqual((downgrade['VersionMin'], downgrade['VersionMax']), ('0.1.0', ''))
        self.assertEqual(int(downgrade['Attributes']) & (256 | 2), 2)  # min exclusive, only detected
        conditions = package.table(MSI, 'LaunchCondition')
        self.assertEqual([c['Condition'] for c in conditions], ['NOT WIX_DOWNGRADE_DETECTED'])
        self.assertIn('A newer version of [ProductName] is already installed.', conditions[0]['Description'])
        sequence = {row['Action']: int(row['Sequence']) for row in package.table(MSI, 'InstallExecuteSequence')}
        # The old version goes before anything of the new one is installed.
        self.assertLess(sequence['FindRelatedProducts'], sequence['LaunchConditions'])
        self.assertLess(sequence['InstallValidate'], sequence['RemoveExistingProducts'])
        self.assertLess(sequence['RemoveExistingProducts'], sequence['InstallFiles'])
        # The install location for Installed apps is set once the folders are resolved.
        self.assertLess(sequence['CostFinalize'], sequence['SetInstallLocation'])
        self.assertLess(sequence['SetInstallLocation'], sequence['RegisterProduct'])


class Contents(unittest.TestCase):
    def test_files_and_folders(self):
        directories = {row['Directory']: row for row in package.table(MSI, 'Directory')}
        chain, at = [], 'INSTALLDIR'
        while at:
            chain.append(at)
            at = directories[at]['Directory_Parent']
        self.assertEqual(chain, LOCAL_APP_DATA_PROGRAMS)
        self.assertEqual(directories['INSTALLDIR']['DefaultDir'], 'Torkvane')
        self.assertEqual(directories['UserPrograms']['DefaultDir'], 'Programs')
        components = {row['Component']: row for row in package.table(MSI, 'Component')}
        files = {row['FileName']: row for row in package.table(MSI, 'File')}
        self.assertEqual(set(files), {'torkvane.exe', 'WebView2Loader.dll', 'LICENSE', 'THIRD-PARTY-NOTICES.txt',
                                      'WebView2Loader-LICENSE.txt'})
        for row in files.values():
            self.assertEqual(components[row['Component_']]['Directory_'], 'INSTALLDIR')
            # 256 alone: a 64-bit component, as the package is, installed locally (not 1 or 2), not
            # permanent (16). Said in the source, so every wixl release builds the same package.
            self.assertEqual(int(components[row['Component_']]['Attributes']), 256)

    def test_embedded_files_are_the_builds(self):
        with tempfile.TemporaryDirectory() as folder:
            extracted = package.extract(MSI, folder)
        prefix = 'Programs/Torkvane/'  # msiextract leaves out the system folder
        self.assertEqual(set(extracted), {prefix + name for name in
                                          ('torkvane.exe', 'WebView2Loader.dll', 'LICENSE',
                                           'THIRD-PARTY-NOTICES.txt', 'WebView2Loader-LICENSE.txt')})
        for name, source in (('torkvane.exe', CFG['exe']), ('WebView2Loader.dll', CFG['loader']),
                             ('LICENSE', CFG['license']), ('THIRD-PARTY-NOTICES.txt', CFG['notices']),
                             ('WebView2Loader-LICENSE.txt', CFG['loader_license'])):
            with self.subTest(name):
                self.assertEqual(extracted[prefix + name], source.read_bytes())
        icons = package.table(MSI, 'Icon')
        self.assertEqual([row['Name'] for row in icons], ['torkvane.ico'])

    def test_start_menu_shortcut(self):
        shortcuts = package.table(MSI, 'Shortcut')
        self.assertEqual(len(shortcuts), 1)
        shortcut = shortcuts[0]
        # A plain shortcut to the installed exe (an advertised one would name the feature instead).
        self.assertEqual((shortcut['Directory_'], shortcut['Name'], shortcut['Target'], shortcut['WkDir']),
                         ('ProgramMenuFolder', 'Torkvane', '[#torkvane.exe]', 'INSTALLDIR'))
        self.assertEqual((shortcut['Icon_'], shortcut['IconIndex']), ('torkvane.ico', '0'))
        directories = {row['Directory']: row for row in package.table(MSI, 'Directory')}
        self.assertEqual(directories['ProgramMenuFolder']['Directory_Parent'], 'TARGETDIR')
        # The AppUserModelID that the program gives itself, so a pinned icon and its window are one.
        props = package.table(MSI, 'MsiShortcutProperty')
        self.assertEqual([(p['Shortcut_'], p['PropertyKey'], p['PropVariantValue']) for p in props],
                         [(shortcut['Shortcut'], 'System.AppUserModel.ID', source_identifier())])
        self.assertEqual(source_identifier(), 'com.torkvane.app')


if __name__ == '__main__':
    unittest.main()
