#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# bench/player_idle/run.sh BUILD [SECONDS] [--screens "WxH ..."]: what the installed player
# costs while its menu shows, SECONDS (30) from the menu's first frame on the screen: the CPU
# time, memory and processes of its whole process tree; the same for Debian's Chromium in kiosk
# mode on the same display, with the same Ruffle files and menu movie from a loopback HTTP
# server; and the ratios, and the player's CPU by thread name. All of it once per screen size
# (1280x1024 and 1920x1080), each name ending in the size. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/support/common.sh"
seconds=30
while [ $# -gt 0 ]; do
    case "$1" in
    --screens) bench_screens=${2:?--screens needs a list}; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
bench_check_screens
bench_ensure_chromium
bench_stage "$build"
status=0
for size in $bench_screens; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    bench_on_screen "$size" timeout -k 10 600 "$root/cmake/with-xvfb.sh" \
        "$build/bench/player_idle/bench_player_idle" "$stage" "$(command -v chromium)" \
        "$seconds" || status=1
done
exit $status
