#!/usr/bin/env bash
# bench/lesson_switch/run.sh BUILD [SWITCHES] [--cores N]: lesson switches in the player's main
# window, back to back (b2b: each lesson sends its next command from its first frame) and held
# (dwell: each lesson is held a while before its next command, the hold left out), the memory
# of the process tree over them, and Debian's Chromium with Ruffle opening the same lesson
# movie. --cores N runs it all on N of the CPUs this script may use.
# Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
switches=200
cores=
while [ $# -gt 0 ]; do
    case "$1" in
    --cores) cores=${2:?--cores needs a count}; shift 2 ;;
    *) switches=$1; shift ;;
    esac
done
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

source "$root/bench/support/common.sh"
bench_ensure_chromium
bench_pin "$cores"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

bench=$build/bench/lesson_switch/bench_lesson_switch
status=0
# Each mode in a fresh process, every one bounded: a stall is reported, never waited out.
for mode in b2b dwell; do
    "${bench_pin_command[@]}" timeout -k 10 1800 "$root/cmake/with-xvfb.sh" \
        "$bench" "$mode" "$switches" || status=1
done
"${bench_pin_command[@]}" timeout -k 10 900 "$root/cmake/with-xvfb.sh" \
    "$bench" anchor "$(command -v chromium)" || status=1
exit $status
