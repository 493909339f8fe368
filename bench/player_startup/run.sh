#!/usr/bin/env bash
# bench/player_startup/run.sh BUILD [RUNS]: the installed player's start-up until the menu
# movie's first frame has run, its memory, and Debian's Chromium with the same Ruffle files
# opening the same menu movie from a loopback HTTP server. Prints `name value unit` lines.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-7}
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
exec "$root/cmake/with-xvfb.sh" "$build/bench/player_startup/bench_player_startup" \
    "$work/stage" "$build/tools/tdsstandin/tds_standin" "$(command -v chromium)" "$runs"
