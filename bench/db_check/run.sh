#!/usr/bin/env bash
# bench/db_check/run.sh BUILD [RUNS]: the player's start-up database check (config.ini, then
# master and the application database) against the TDS stand-in, accepted and refused, and
# FreeTDS's tsql logging in to the same stand-in. Needs no display. Prints `name value unit`.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
tsql=$(command -v tsql) || { echo "tsql (Debian freetds-bin) is missing" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen "$build/bench/db_check/bench_db_check" "$tsql" "$runs"
