# Sourced by the benchmarks' run.sh.
# bench_ensure_chromium   installs Debian's Chromium (the anchor) when it is missing
# bench_stage BUILD       installs BUILD into a temporary folder, $stage, removed at the end
# bench_pin [N]           sets bench_pin_command to pin a command to N CPUs (see below)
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

# bench_pin [N]: sets bench_pin_command to run a command on the first N of the CPUs this shell
# may use (empty: no pinning). Fails when fewer are allowed.
bench_pin() {
    bench_pin_command=()
    [ -n "${1:-}" ] || return 0
    local want=$1 allowed part cpu cpus=()
    allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
    IFS=, read -ra parts <<<"$allowed"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then
            for ((cpu = ${part%-*}; cpu <= ${part#*-}; cpu++)); do cpus+=("$cpu"); done
        else
            cpus+=("$part")
        fi
    done
    if ! [[ $want =~ ^[1-9][0-9]*$ ]] || [ "$want" -gt "${#cpus[@]}" ]; then
        echo "--cores $want: this shell may use CPUs $allowed" >&2
        return 1
    fi
    local list
    list=$(IFS=,; echo "${cpus[*]:0:want}")
    bench_pin_command=(taskset -c "$list")
    echo "pinned to CPUs $list" >&2
}
