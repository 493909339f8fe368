#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# bench/db_check/run.sh BUILD [RUNS]: the player's start-up database check (config.ini, then
# master and the application database) against the TDS stand-in, accepted and refused, and
# FreeTDS's tsql logging in to the same stand-in. The checks run offscreen; the refused one
# also on Xvfb, where its message box costs more. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tsql=$(command -v tsql) || { echo "tsql (Debian freetds-bin) is missing" >&2; exit 1; }
"$root/cmake/with-xvfb.sh" "$build/bench/db_check/bench_db_check" "$tsql" "$runs"
