#!/bin/sh
# Renders icon.svg to the PNG sizes the program and its installers use, then
# packs icon.ico. Needs rsvg-convert (librsvg2-bin) and python3.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png icon.svg --output "${size}x${size}.png"
done
python3 write_ico.py icon.ico 32x32.png 16x16.png 24x24.png 48x48.png 64x64.png 256x256.png
# The page icon of the web document is the same picture.
cp icon.svg ../ui/public/favicon.svg
