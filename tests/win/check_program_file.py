#!/usr/bin/env python3
"""Reads torkvane.exe and the Windows download back as Windows would see them.

usage: check_program_file.py --exe torkvane.exe --zip torkvane-<version>-windows-x64.zip
                             --source <tree> --webview2 <unpacked WebView2 SDK> --notices THIRD-PARTY-NOTICES.txt
Needs Debian's python3-pefile.
"""

import argparse
import hashlib
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import pefile

ARGS = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_ORDER = [32, 16, 24, 48, 64, 256]
VERSION_STRINGS = {
    "CompanyName": "torkvane",
    "FileDescription": "Torkvane",
    "ProductName": "Torkvane",
    "FileVersion": "0.1.0",
    "ProductVersion": "0.1.0",
}
# Libraries that every Windows 10 and 11 has; the mingw runtimes (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) are not among them and must be linked in.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll",
    "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "rpcrt4.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll",
    "version.dll", "ws2_32.dll",
}
LOADER_CALLS = {b"CreateCoreWebView2EnvironmentWithOptions", b"GetAvailableCoreWebView2BrowserVersionString"}
ZIP_CONTENT = {  # name in the zip -> where its bytes come from
    "torkvane.exe": lambda: ARGS.exe,
    "WebView2Loader.dll": lambda: ARGS.webview2 / "build/native/x64/WebView2Loader.dll",
    "LICENSE": lambda: ARGS.source / "LICENSE",
    "THIRD-PARTY-NOTICES.txt": lambda: ARGS.notices,
    "WebView2Loader-LICENSE.txt": lambda: ARGS.webview2 / "LICENSE.txt",
}
ASM = "{urn:schemas-microsoft-com:asm.v1}"


def resources(pe):
    """{(type, id): [(language, bytes), ...]} of every resource."""
    found = {}
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for rid in rtype.directory.entries:
            for lang in rid.directory.entries:
                data = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
                key = (rtype.id, rid.id if rid.id is not None else str(rid.name))
                found.setdefault(key, []).append((lang.id, data))
    return found


def png_header(data):
    """(width, height, bit depth, colour type) of a PNG, None if it is no PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">IIBB", data[16:26])


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(str(ARGS.exe))
        cls.res = resources(cls.pe)

    def test_gui_program_for_x86_64_with_aslr_and_dep(self):
        pe = self.pe
        self.assertEqual(pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])
        self.assertEqual(pe.OPTIONAL_HEADER.Magic, pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS)
        self.assertEqual(pe.OPTIONAL_HEADER.Subsystem, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        self.assertFalse(pe.is_dll())
        flags = pe.OPTIONAL_HEADER.DllCharacteristics
        for name in ["DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT"]:
            self.assertTrue(flags & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_" + name], name)
        # Without relocations the loader cannot move the image, whatever the flags say.
        reloc = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
        self.assertGreater(reloc.Size, 0)

    def test_only_these_resources_all_language_neutral(self):
        self.assertEqual({t for t, _ in self.res}, {RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST})
        for key, entries in self.res.items():
            self.assertEqual([lang for lang, _ in entries], [0], f"resource {key}")

    def test_version_record(self):
        self.assertEqual([k for t, k in self.res if t == RT_VERSION], [1])
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual(fixed.Signature, 0xFEEF04BD)
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00000001, 0x00000000))  # 0.1.0.0
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00000001, 0x00000000))
        self.assertEqual(fixed.FileOS, 0x00040004)  # VOS_NT_WINDOWS32
        self.assertEqual(fixed.FileType, 1)  # VFT_APP
        self.assertEqual(fixed.FileSubtype, 0)
        self.assertEqual(fixed.FileFlags & fixed.FileFlagsMask, 0)  # no debug, pre-release or patched build

        tables, translations = [], []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                tables += info.StringTable
            elif info.Key == b"VarFileInfo":
                translations += [v.entry for v in info.Var]
        self.assertEqual(len(tables), 1)
        self.assertEqual(tables[0].LangID.lower(), b"000004b0")
        self.assertEqual({k.decode(): v.decode() for k, v in tables[0].entries.items()}, VERSION_STRINGS)
        self.assertEqual(len(translations), 1)
        self.assertEqual([int(x, 16) for x in translations[0][b"Translation"].split()], [0x0000, 0x04B0])

    def test_icon_group_holds_the_six_pngs_in_order(self):
        self.assertEqual([k for t, k in self.res if t == RT_GROUP_ICON], [32512])
        group = self.res[(RT_GROUP_ICON, 32512)][0][1]
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind, count), (0, 1, len(ICON_ORDER)))
        self.assertEqual(len(group), 6 + 14 * count)
        used = set()
        for index, size in enumerate(ICON_ORDER):
            with self.subTest(size=size):
                width, height, colours, _, planes, bits, length, icon_id = struct.unpack_from(
                    "<BBBBHHIH", group, 6 + 14 * index)
                self.assertEqual((width or 256, height or 256), (size, size))
                self.assertEqual((colours, planes, bits), (0, 1, 32))
                image = self.res[(RT_ICON, icon_id)][0][1]
                self.assertEqual(length, len(image))
                self.assertEqual(png_header(image), (size, size, 8, 6))  # 8-bit RGBA
                self.assertEqual(image, (ARGS.source / f"icons/{size}x{size}.png").read_bytes())
                used.add(icon_id)
        self.assertEqual(used, {k for t, k in self.res if t == RT_ICON})

    def test_manifest_names_only_common_controls_6(self):
        manifests = [(k, entries) for (t, k), entries in self.res.items() if t == RT_MANIFEST]
        self.assertEqual([(k, len(e)) for k, e in manifests], [(1, 1)])  # one, and mingw's default is not in
        text = manifests[0][1][0][1]
        self.assertEqual(text, (ARGS.source / "packaging/windows/torkvane.manifest").read_bytes())

        root = ET.fromstring(text)
        self.assertEqual((root.tag, root.get("manifestVersion")), (ASM + "assembly", "1.0"))
        # The whole tree: no DPI awareness, no execution level, nothing else.
        self.assertEqual([e.tag for e in root.iter()],
                         [ASM + t for t in ["assembly", "dependency", "dependentAssembly", "assemblyIdentity"]])
        self.assertEqual(root.find(f"{ASM}dependency/{ASM}dependentAssembly/{ASM}assemblyIdentity").attrib, {
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        })

    def test_imports_only_system_libraries(self):
        imports = {e.dll.decode().lower(): e.imports for e in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertEqual(set(imports) - SYSTEM_DLLS, set())
        self.assertFalse(hasattr(self.pe, "DIRECTORY_ENTRY_DELAY_IMPORT"))
        # The loader is loaded at run time by its full path, so Windows never looks for it by search
        # order; its calls are taken by name, and the SDK's loader exports each one.
        loader = pefile.PE(str(ARGS.webview2 / "build/native/x64/WebView2Loader.dll"))
        self.assertEqual(loader.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])
        exported = {s.name for s in loader.DIRECTORY_ENTRY_EXPORT.symbols}
        self.assertLessEqual(LOADER_CALLS, exported)
        data = ARGS.exe.read_bytes()
        for call in LOADER_CALLS:
            self.assertIn(call + b"\0", data)
        self.assertIn("WebView2Loader.dll".encode("utf-16-le"), data)


class Download(unittest.TestCase):
    def test_zip_holds_the_program_the_loader_and_both_licences(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(sorted(archive.namelist()), sorted(ZIP_CONTENT))
            for name, origin in ZIP_CONTENT.items():
                with self.subTest(name=name):
                    self.assertEqual(hashlib.sha256(archive.read(name)).hexdigest(),
                                     hashlib.sha256(origin().read_bytes()).hexdigest())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ["--exe", "--zip", "--source", "--webview2", "--notices"]:
        parser.add_argument(option, type=Path, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
