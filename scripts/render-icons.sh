#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG drawings into data/icons/ (run after changing a
# drawing, then commit the PNGs: the build only installs them). Needs rsvg-convert
# (librsvg2-bin). The smallest size has its own drawing on the pixel grid.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
    drawing=tablelink.svg
    [ "$size" -le 16 ] && drawing=tablelink-small.svg
    rsvg-convert --width "$size" --height "$size" "$drawing" --output "tablelink-$size.png"
done
ls -l tablelink-*.png
