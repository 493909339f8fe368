# Sourced by the benchmarks' run.sh.
# bench_ensure_chromium   installs Debian's Chromium (the anchor) when it is missing
# bench_stage BUILD       installs BUILD into a temporary folder, $stage, removed at the end
bench_ensure_chromium() {
    command -v chromium >/dev/null 2>&1 && return 0
    echo "installing chromium (the anchor)" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends chromium >&2
}

bench_stage() {
    bench_work=$(mktemp -d)
    trap 'rm -rf "$bench_work"' EXIT
    stage="$bench_work/stage"
    cmake --install "$1" --prefix "$stage" >/dev/null
}
