# SPDX-License-Identifier: Apache-2.0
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

# The screens a player bench measures on, each in its own Xvfb: a classroom's 1920 x 1080 and
# the 1280 x 1024 the tests use. --screens "WxH ..." gives others.
bench_screens="1280x1024 1920x1080"

# bench_check_screens: fails unless every entry of $bench_screens reads WIDTHxHEIGHT.
bench_check_screens() {
    local size
    for size in $bench_screens; do
        [[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] && continue
        echo "--screens: $size is not WIDTHxHEIGHT" >&2
        return 1
    done
}

# bench_on_screen SIZE COMMAND...: runs COMMAND with the displays that cmake/with-xvfb.sh makes
# SIZE large; each `name value [unit]` line it prints gets the name name_SIZE, so that one run
# gives the figures of every screen.
bench_on_screen() {
    local size=$1
    shift
    echo "screen $size" >&2
    VERADANE_XVFB_SCREEN="${size}x24" "$@" |
        awk -v size="_$size" '(NF == 2 || NF == 3) && $2 ~ /^-?[0-9.]+$/ { $1 = $1 size }
                              { print; fflush() }'
    return "${PIPESTATUS[0]}"
}
