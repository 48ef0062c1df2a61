#!/bin/sh
# Packs the rendered PNGs into the Windows icon file, each image stored as PNG
# (icotool --raw), in the order the program's icon group lists them.
#   pack_ico.sh           writes icon.ico
#   pack_ico.sh --check   fails when icon.ico differs from what the PNGs give
# Needs icotool (Debian icoutils).
set -eu
cd "$(dirname "$0")"
command -v icotool >/dev/null || { echo "pack_ico.sh: icotool not found (Debian package icoutils)" >&2; exit 1; }
pack() {
  icotool --create --output="$1" \
    --raw=32x32.png --raw=16x16.png --raw=24x24.png --raw=48x48.png --raw=64x64.png --raw=256x256.png
}
if [ "${1:-}" = "--check" ]; then
  packed=$(mktemp)
  trap 'rm -f "$packed"' EXIT
  pack "$packed"
  cmp -s "$packed" icon.ico || { echo "icons/icon.ico is not what pack_ico.sh makes of the PNGs: run icons/pack_ico.sh" >&2; exit 1; }
else
  pack icon.ico
fi
