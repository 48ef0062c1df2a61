#!/usr/bin/env bash
# Sets up what the Windows build needs (scripts/setup.sh --windows), then cross-builds the Windows
# program into build-win/: torkvane.exe with WebView2Loader.dll beside it, and the downloads
# torkvane-<version>-windows-x64.msi (the per-user installer) and torkvane-<version>-windows-x64.zip.
#
#   scripts/build-windows.sh [--sign-pkcs12 <.p12/.pfx> --sign-password-file <file>
#                             [--timestamp-url <RFC 3161 server>]] [CMake configure arguments...]
#
# With a code-signing certificate (PKCS#12, with its key) and a file that holds its password, the
# exe and the installer are signed (Authenticode, SHA-256, with osslsigncode), and timestamped when a
# timestamp server is named. The password is read from its file, never given on a command line.
# Other arguments go to CMake's configure step, for example -DTORKVANE_UI_DIST=<a built ui/dist> to
# compile in a prepared web document.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "scripts/build-windows.sh: $1" >&2
  echo "usage: scripts/build-windows.sh [--sign-pkcs12 <file> --sign-password-file <file> [--timestamp-url <url>]]" \
    "[CMake configure arguments...]" >&2
  exit 2
}
pkcs12="" password_file="" timestamp_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sign-pkcs12) [ $# -ge 2 ] || usage "--sign-pkcs12 needs a file"; pkcs12=$2; shift 2 ;;
    --sign-password-file) [ $# -ge 2 ] || usage "--sign-password-file needs a file"; password_file=$2; shift 2 ;;
    --timestamp-url) [ $# -ge 2 ] || usage "--timestamp-url needs an address"; timestamp_url=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ -n "$pkcs12" ] || [ -n "$password_file" ] || [ -n "$timestamp_url" ]; then
  [ -n "$pkcs12" ] || usage "signing needs --sign-pkcs12, the certificate with its key"
  [ -n "$password_file" ] || usage "signing needs --sign-password-file, the file with the certificate's password"
  for file in "$pkcs12" "$password_file"; do
    [ -f "$file" ] && [ -r "$file" ] || usage "cannot read $file"
  done
  pkcs12=$(realpath "$pkcs12")
  password_file=$(realpath "$password_file")
fi

scripts/setup.sh --windows
# Set-up may have put a Node.js of the project's own there (the system's was missing or too old).
if [ -x .tools/node/bin/node ]; then export PATH="$PWD/.tools/node/bin:$PATH"; fi
# The signing settings are given every time, so that a build without them is unsigned again.
cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  "-DTORKVANE_SIGN_PKCS12=$pkcs12" "-DTORKVANE_SIGN_PASSWORD_FILE=$password_file" \
  "-DTORKVANE_SIGN_TIMESTAMP_URL=$timestamp_url" "$@" >/dev/null
cmake --build build-win --parallel "$(nproc)"
msi=$(ls build-win/torkvane-*-windows-x64.msi)
zip=$(ls build-win/torkvane-*-windows-x64.zip)
if [ -n "$pkcs12" ]; then
  echo "Built and signed the downloads $msi and $zip (the exe in them: build-win/signed/torkvane.exe)"
else
  echo "Built the downloads $msi and $zip (the exe in them: build-win/torkvane.exe)"
  echo "They are UNSIGNED: no code-signing certificate was given (--sign-pkcs12). Windows SmartScreen"
  echo "warns the users of an unsigned download; see the README's Windows section on signing a release."
fi
