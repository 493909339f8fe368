#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command beside Debian's weston, nested in the current X display (a test's Xvfb) with
# its X11 back-end, which has a seat that xdotool on that display drives. The command gets
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR for weston's socket and VERADANE_WESTON_LOG for its log;
# it keeps DISPLAY, so a test can look at the screen, and clears both for a native client.
# --outputs N gives weston N outputs of 1280 x 1024, laid side by side on an X display that is
# N times as wide (VERADANE_XVFB_SCREEN). Exits 77, CTest's skip, where weston cannot run.
set -u
outputs=1
if [ "${1:-}" = --outputs ]; then
    outputs=$2
    shift 2
fi
[ -n "${DISPLAY:-}" ] || { echo "with-weston.sh: no X display" >&2; exit 1; }
command -v weston >/dev/null || { echo "SKIP: weston is not installed" >&2; exit 77; }
tmp=$(mktemp -d)
chmod 700 "$tmp"
compositor=
trap '[ -n "$compositor" ] && kill "$compositor" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT

# No panel, no screen lock, no blanking: the outputs show only the background and the clients.
# No animations: a closing window's view stays on top while it fades, over the one under it.
cat >"$tmp/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
background-color=0xff204060
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
export XDG_RUNTIME_DIR="$tmp"
socket=wayland-test
timeout "${VERADANE_DESKTOP_LIFETIME:-1200}" weston --backend=x11-backend.so --width=1280 \
    --height=1024 --output-count="$outputs" --socket="$socket" --config="$tmp/weston.ini" \
    --log="$tmp/weston.log" >/dev/null 2>&1 &
compositor=$!
for _ in $(seq 1 200); do
    [ -S "$tmp/$socket" ] && break
    if ! kill -0 "$compositor" 2>/dev/null; then
        echo "SKIP: weston did not start" >&2
        cat "$tmp/weston.log" >&2
        exit 77
    fi
    sleep 0.05
done
[ -S "$tmp/$socket" ] || { echo "SKIP: weston made no socket" >&2; exit 77; }
# Without an X window manager each output's window opens at the origin, over the others. The
# windows exist before the socket; they carry their output's name only in _NET_WM_NAME.
if [ "$outputs" -gt 1 ]; then
    for window in $(xdotool search --classname '^weston'); do
        name=$(xprop -id "$window" _NET_WM_NAME)
        case $name in
        *'"Weston Compositor - screen'[0-9]*'"')
            n=${name##*screen}
            n=${n%\"}
            xdotool windowmove "$window" $((n * 1280)) 0
            ;;
        esac
    done
fi
# weston's seat follows the X pointer from its first motion inside weston's window, once
# that window is mapped; a pointer that has not moved since leaves weston's own at the origin.
# The socket can come before the mapping when weston starts slowly.
for _ in $(seq 1 200); do
    [ "$(xdotool search --onlyvisible --classname '^weston' | wc -l)" -ge "$outputs" ] && break
    sleep 0.05
done
for window in $(xdotool search --onlyvisible --classname '^weston'); do
    xdotool mousemove --window "$window" --sync 1 1 mousemove --window "$window" --sync 2 2
done
export WAYLAND_DISPLAY="$socket"
export VERADANE_WESTON_LOG="$tmp/weston.log"
"$@"
