#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes the hicolor icons of the package, 48, 128 and 256 pixels square: the player's from
# player/assets/icon.png, and one each for the shell (a browser window) and Brennock (three
# sliders), drawn in the player's style at 256 and scaled down. The PNGs carry no dates, so
# a second run writes the same bytes.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v convert >/dev/null 2>&1 || { echo "make-icons.sh: needs ImageMagick (convert)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tile() { # background colour, then the draw primitives of the glyph
    local colour=$1
    shift
    convert -size 256x256 xc:none -fill "$colour" -draw 'roundrectangle 8,8 247,247 40,40' \
        "$@" "$work/tile.png"
}

tile '#1e6b5c' \
    -fill white -draw 'roundrectangle 44,62 211,194 14,14' \
    -fill '#1e6b5c' -draw 'rectangle 58,96 197,180' \
    -fill '#e3a92b' -draw 'circle 66,79 66,73' -draw 'circle 86,79 86,73'
cp "$work/tile.png" "$work/veradane-shell.png"

tile '#5b4a7a' \
    -fill white -draw 'roundrectangle 52,70 204,82 6,6' -draw 'roundrectangle 52,122 204,134 6,6' \
    -draw 'roundrectangle 52,174 204,186 6,6' \
    -fill '#e3a92b' -draw 'circle 96,76 96,56' -draw 'circle 164,128 164,108' \
    -draw 'circle 120,180 120,160'
cp "$work/tile.png" "$work/veradane-setup.png"

cp "$root/player/assets/icon.png" "$work/veradane-theory.png"

for name in veradane-theory veradane-shell veradane-setup; do
    for size in 48 128 256; do
        convert "$work/$name.png" -filter Lanczos -resize "${size}x${size}" -strip \
            -define png:exclude-chunks=date,time "PNG32:$here/$name-$size.png"
    done
done
