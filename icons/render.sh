#!/bin/sh
# Renders icon.svg to the PNG sizes the program and its installers use, then
# packs icon.ico. Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png icon.svg --output "${size}x${size}.png"
done
./pack_ico.sh
# The page icon of the web document is the same picture.
cp icon.svg ../ui/public/favicon.svg
