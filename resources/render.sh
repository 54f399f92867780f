#!/usr/bin/env bash
# Renders each artwork source NAME.svg to NAME.png at the size its svg element gives. The build embeds
# the committed PNGs, so only whoever changes the artwork needs this script and its packages.
set -euo pipefail
cd "$(dirname "$0")"

packages=(librsvg2-bin imagemagick fonts-urw-base35)
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
        || { echo "render.sh needs the Debian packages: ${packages[*]}" >&2; exit 1; }
done

for source in *.svg; do
    png="${source%.svg}.png"
    # PNG32 keeps 8-bit RGBA even for an opaque image; no time stamps, so a re-render is byte-stable.
    rsvg-convert --format png "$source" \
        | convert png:- -strip -define png:exclude-chunks=date,time "PNG32:$png"
    echo "$png: $(identify -format '%w x %h, %[channels]' "$png")"
done
