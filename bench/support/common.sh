# Sourced by the benchmarks' run.sh: bench_prepare BUILD installs Debian's Chromium (the
# anchor) when it is missing and installs BUILD into a temporary stage folder, $stage.
bench_prepare() {
    if ! command -v chromium >/dev/null 2>&1; then
        echo "installing chromium (the anchor)" >&2
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends chromium >&2
    fi
    bench_work=$(mktemp -d)
    trap 'rm -rf "$bench_work"' EXIT
    stage="$bench_work/stage"
    cmake --install "$1" --prefix "$stage" >/dev/null
}
