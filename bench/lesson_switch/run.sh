#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# bench/lesson_switch/run.sh BUILD [--switches N] [--lesson-size MB] [--cores N] [--modes "b2b
# dwell anchor"] [--order course|skip] [--no-prepare] [--memory-every N] [--memory-log FILE]:
# lesson switches in the player's main window, back to back (b2b: each lesson sends its next
# command from its first frame) and held (dwell: each lesson is held a while before its next
# command, the hold left out), the memory of the process tree over them, and Debian's Chromium
# with Ruffle opening the same lesson movie. --switches N: switches measured per mode (200).
# --lesson-size MB: every lesson a movie of about MB MiB. --order skip: every lesson asks for the
# one after the next, never the one the waiting loader prepared; --no-prepare: the waiting loaders
# prepare no lesson. --cores N runs it all on N of the CPUs this script may use. The tree's memory
# is sampled every N switches (10) from the 20th on. The growth printed (pss_growth_N) compares
# the median of the samples in the first quarter of the run after the 20th switch (at most 100
# switches) with that of the samples in its last quarter; pss_trend_second_half is the slope of a
# least-squares line through the samples of the run's second half, and pss_trend_per_1000 the
# growth that slope makes over 1000 switches. The anon_ figures are the same for the anonymous and
# shared memory alone, as shares of the tree's PSS: the program files' part of PSS moves with
# whatever else maps them on the machine. --memory-log FILE writes each sample of each process to
# FILE (with --modes of one mode; the next would overwrite it). All of it once per screen size
# (1280x1024 and 1920x1080, or --screens "WxH ..."), each name ending in the size. Prints `name
# value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/support/common.sh"
options=()
cores=
modes="b2b dwell anchor"
while [ $# -gt 0 ]; do
    case "$1" in
    --cores) cores=${2:?--cores needs a count}; shift 2 ;;
    --no-prepare) options+=("$1"); shift ;;
    --switches | --lesson-size | --order | --memory-every | --memory-log) options+=("$1" "${2:?$1 needs a value}"); shift 2 ;;
    --modes) modes=${2:?--modes needs a list}; shift 2 ;;
    --screens) bench_screens=${2:?--screens needs a list}; shift 2 ;;
    # The switch count alone, as before.
    [0-9]*) options+=(--switches "$1"); shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
bench_check_screens
bench_ensure_chromium
bench_pin "$cores"

bench=$build/bench/lesson_switch/bench_lesson_switch
status=0
# Each mode in a fresh process, every one bounded: a stall is reported, never waited out.
for size in $bench_screens; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    for mode in $modes; do
        if [ "$mode" = anchor ]; then
            bench_on_screen "$size" "${bench_pin_command[@]}" timeout -k 10 900 \
                "$root/cmake/with-xvfb.sh" "$bench" anchor "$(command -v chromium)" || status=1
        else
            bench_on_screen "$size" "${bench_pin_command[@]}" timeout -k 10 3600 \
                "$root/cmake/with-xvfb.sh" "$bench" "$mode" "${options[@]}" || status=1
        fi
    done
done
exit $status
