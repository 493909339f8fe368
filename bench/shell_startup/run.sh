#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# bench/shell_startup/run.sh BUILD [RUNS]: the installed shell's start-up and memory against
# Debian's Chromium opening the same page. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-9}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/bench/support/common.sh"
bench_ensure_chromium
bench_stage "$build"
"$root/cmake/with-xvfb.sh" "$build/bench/shell_startup/bench_shell_startup" \
    "$stage" "$(command -v chromium)" "$runs"
