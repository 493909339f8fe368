#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# tools/compare-screens.sh BEFORE_BUILD AFTER_BUILD: runs the player's demo (tools/demo.sh,
# under Xvfb) from each build and compares its screenshots of the menu and of lessons 11 and
# 12 pixel by pixel, as after a change to the face that draws the Chinese text. Prints
# `SCREENSHOT differing_pixels` lines; exits with status 1 when any pixel differs.
set -euo pipefail
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in before after; do
    build=${!side}
    mkdir "$work/$side"
    # Each build's own tools/demo.sh, so that an older build runs as it did.
    timeout -k 10 180 env -u DISPLAY "$(dirname "$build")/tools/demo.sh" "$build" \
        "$work/$side" player >"$work/$side.log" 2>&1 || { cat "$work/$side.log" >&2; exit 2; }
done
status=0
for shot in menu-screenshot lesson-11-screenshot lesson-12-screenshot; do
    differing=$(compare -metric AE "$work/before/$shot.png" "$work/after/$shot.png" null: 2>&1) ||
        status=1
    echo "$shot $differing"
done
exit $status
