#!/usr/bin/env bash
# bench/shell_startup/run.sh BUILD [RUNS]: the installed shell's start-up and memory against
# Debian's Chromium opening the same page. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-9}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if ! command -v chromium >/dev/null 2>&1; then
    echo "installing chromium (the anchor)" >&2
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends chromium >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/stage" >/dev/null
exec "$root/cmake/with-xvfb.sh" "$build/bench/shell_startup/bench_shell_startup" \
    "$work/stage" "$(command -v chromium)" "$runs"
