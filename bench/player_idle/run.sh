#!/usr/bin/env bash
# bench/player_idle/run.sh BUILD [SECONDS]: what the installed player costs while its menu
# shows, SECONDS (30) from the menu's first frame on the screen: the CPU time, memory and
# processes of its whole process tree; the same for Debian's Chromium in kiosk mode on the
# same display, with the same Ruffle files and menu movie from a loopback HTTP server; and the
# ratios, and the player's CPU by thread name. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/support/common.sh"
bench_ensure_chromium
bench_stage "$build"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
timeout -k 10 600 "$root/cmake/with-xvfb.sh" "$build/bench/player_idle/bench_player_idle" \
    "$stage" "$(command -v chromium)" "$seconds"
