#!/usr/bin/env bash
# bench/player_startup/run.sh BUILD [RUNS]: the installed player's start-up until the menu
# movie's first frame has run, its memory, and Debian's Chromium with the same Ruffle files
# opening the same menu movie from a loopback HTTP server. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-7}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/support/common.sh"
bench_ensure_chromium
bench_stage "$build"
"$root/cmake/with-xvfb.sh" "$build/bench/player_startup/bench_player_startup" \
    "$stage" "$build/tools/tdsstandin/tds_standin" "$(command -v chromium)" "$runs"
