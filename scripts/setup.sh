#!/usr/bin/env bash
# Installs the Debian packages Torkvane needs to build (and, with --test, to test) on Debian 12.
# The web document's npm packages are installed by the CMake build itself.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev
)
test_packages=(
  googletest libgtest-dev clang libclang-rt-14-dev
  xvfb openbox xdotool wmctrl x11-utils imagemagick
  webkit2gtk-driver poppler-utils qpdf
)

packages=("${build_packages[@]}")
if [ "${1:-}" = "--test" ]; then packages+=("${test_packages[@]}"); fi
command -v node >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Vite 8 needs Node.js 20.19 or later.
node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)' || {
  echo "Torkvane needs Node.js 20.19 or later; found $(node --version)." >&2
  exit 1
}
