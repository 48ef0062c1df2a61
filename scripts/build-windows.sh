#!/usr/bin/env bash
# Sets up what the Windows build needs (scripts/setup.sh --windows), then cross-builds the Windows
# program into build-win/: torkvane.exe with WebView2Loader.dll beside it, and the download
# torkvane-<version>-windows-x64.zip. Extra arguments go to CMake's configure step, for example
# -DTORKVANE_UI_DIST=<a built ui/dist> to compile in a prepared web document.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows
# Set-up may have put a Node.js of the project's own there (the system's was missing or too old).
if [ -x .tools/node/bin/node ]; then export PATH="$PWD/.tools/node/bin:$PATH"; fi
cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build-win --parallel "$(nproc)"
echo "Built build-win/torkvane.exe and the download $(ls build-win/torkvane-*-windows-x64.zip)"
