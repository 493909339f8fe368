#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# run-fuzzers.sh BUILD SECONDS: runs every fuzz target of BUILD (a VERADANE_FUZZ build) side by
# side for SECONDS each, over the seed corpus in the tree and what earlier runs found, kept in
# BUILD/fuzz-corpus. A failure leaves its input in BUILD/fuzz-artifacts and the log beside it.
set -uo pipefail

build=$1
seconds=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The build names its fuzz targets (tests/fuzz/CMakeLists.txt); each goes by its name without
# "fuzz_" here, as its corpus and dictionary do.
list="$build/tests/fuzz/fuzzers.txt"
if [ ! -s "$list" ]; then
    echo "run-fuzzers.sh: no $list; configure $build with -DVERADANE_FUZZ=ON" >&2
    exit 2
fi
mapfile -t targets < <(sed -n 's/^fuzz_//p' "$list")

mkdir -p "$build/fuzz-artifacts"
pids=()
for target in "${targets[@]}"; do
    found="$build/fuzz-corpus/$target"
    mkdir -p "$found"
    args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
          -artifact_prefix="$build/fuzz-artifacts/$target-")
    [ -f "$here/$target.dict" ] && args+=(-dict="$here/$target.dict")
    # New inputs go to the first folder only, so the tree's seeds stay as they are.
    timeout $((seconds + 120)) "$build/tests/fuzz/fuzz_$target" "${args[@]}" \
        "$found" "$here/corpus/$target" >"$build/fuzz-artifacts/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-artifacts/$target.log")
        echo "fuzz_$target: ${runs:-?} runs, no failure"
    else
        status=1
        echo "fuzz_$target FAILED; its log: $build/fuzz-artifacts/$target.log" >&2
        grep -m 20 -E 'ERROR|property broken|answered with|parse back|SUMMARY|Test unit written' \
            "$build/fuzz-artifacts/$target.log" >&2
    fi
done
exit $status
