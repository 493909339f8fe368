# SPDX-License-Identifier: Apache-2.0
# Sourced by the demo scripts: their shared servers and display.
# demo_init                 a work folder and a trap that stops whatever was started
# demo_track PID            stop PID at the end
# demo_start_standin DB LOG the TDS login stand-in (login sa / demo) on a free loopback
#                           port for database DB; sets standin_port
# demo_start_xvfb           a private Xvfb display, exported as DISPLAY

demo_init() {
    demo_work=$(mktemp -d)
    demo_pids=()
    trap demo_cleanup EXIT
    # Outside a desktop session (as root, over ssh) there is no runtime folder: the programs get
    # one of their own, as a session would give them.
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
        mkdir -m 700 "$demo_work/runtime"
        export XDG_RUNTIME_DIR="$demo_work/runtime"
    fi
}

demo_cleanup() {
    local pid
    for pid in "${demo_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$demo_work"
}

demo_track() {
    demo_pids+=("$1")
}

demo_start_standin() {
    local standin="$build/tools/tdsstandin/tds_standin"
    [ -x "$standin" ] || { echo "missing $standin" >&2; exit 1; }
    "$standin" --port 0 --port-file "$demo_work/port" --login sa:demo --database "$1" \
        --lifetime 3600 --log "$2" >"$demo_work/standin.out" 2>&1 &
    local pid=$!
    demo_track "$pid"
    for _ in $(seq 1 100); do
        [ -s "$demo_work/port" ] && break
        kill -0 "$pid" 2>/dev/null || { cat "$demo_work/standin.out" >&2; exit 1; }
        sleep 0.05
    done
    standin_port=$(head -n 1 "$demo_work/port")
    [ -n "$standin_port" ] || { echo "The TDS stand-in did not start" >&2; exit 1; }
    echo "TDS stand-in on 127.0.0.1,$standin_port (login sa / demo, database $1); its log: $2"
}

demo_start_xvfb() {
    exec 3>"$demo_work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$demo_work/xvfb.log" 2>&1 &
    demo_track $!
    exec 3>&-
    for _ in $(seq 1 100); do
        [ -s "$demo_work/display" ] && break
        sleep 0.05
    done
    [ -s "$demo_work/display" ] || { cat "$demo_work/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$demo_work/display")"
    export QT_QPA_PLATFORM=xcb
}
