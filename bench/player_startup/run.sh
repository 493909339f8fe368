#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# bench/player_startup/run.sh BUILD [RUNS] [--cores N]: the installed player's start-up until
# the menu movie's first frame has run, its memory, and Debian's Chromium with the same Ruffle
# files opening the same menu movie from a loopback HTTP server. --cores N runs it all, player
# and anchor, on N of the CPUs this script may use. All of it once per screen size (1280x1024 and
# 1920x1080, or --screens "WxH ..."), each name ending in the size. Prints `name value unit`
# lines.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/support/common.sh"
shift
runs=7
cores=
while [ $# -gt 0 ]; do
    case "$1" in
    --cores) cores=${2:?--cores needs a count}; shift 2 ;;
    --screens) bench_screens=${2:?--screens needs a list}; shift 2 ;;
    [0-9]*) runs=$1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
bench_check_screens
bench_ensure_chromium
bench_pin "$cores"
bench_stage "$build"
status=0
for size in $bench_screens; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    bench_on_screen "$size" "${bench_pin_command[@]}" "$root/cmake/with-xvfb.sh" \
        "$build/bench/player_startup/bench_player_startup" \
        "$stage" "$build/tools/tdsstandin/tds_standin" "$(command -v chromium)" "$runs" || status=1
done
exit $status
