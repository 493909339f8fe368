#!/usr/bin/env bash
# bench/lesson_switch/run.sh BUILD [SWITCHES]: lesson switches in the player's main window with
# lessons that send their next command from their first frame, the memory of the process
# tree over them, and Debian's Chromium with Ruffle opening the same lesson movie.
# Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
switches=${2:-200}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

source "$root/bench/support/common.sh"
bench_ensure_chromium
"$root/cmake/with-xvfb.sh" "$build/bench/lesson_switch/bench_lesson_switch" \
    "$switches" "$(command -v chromium)"
