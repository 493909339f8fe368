#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command beside Debian's sway, nested in the current X display (a test's Xvfb) with
# wlroots' X11 back-end and its software renderer; xdotool on that display drives sway's seat.
# The command gets WAYLAND_DISPLAY (the socket's whole path), SWAYSOCK and XDG_CURRENT_DESKTOP
# as in a sway session, and keeps its own runtime folder; it keeps DISPLAY, so a test can look
# at the screen, and clears it for a native client. sway refuses to run as root, so as root it
# runs as nobody, in a runtime folder of its own. Exits 77, CTest's skip, where sway cannot run.
set -u
[ -n "${DISPLAY:-}" ] || { echo "with-sway.sh: no X display" >&2; exit 1; }
command -v sway >/dev/null || { echo "SKIP: sway is not installed" >&2; exit 77; }
tmp=$(mktemp -d)
chmod 700 "$tmp"
as=()
if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$tmp"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
compositor=
trap '[ -n "$compositor" ] && kill "$compositor" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT

# One output as large as the display, the background only, no bar, no X server of its own.
cat >"$tmp/sway.config" <<'CONFIG'
xwayland disable
output * mode 1280x1024 bg #204060 solid_color
default_border none
CONFIG
timeout "${VERADANE_DESKTOP_LIFETIME:-1200}" "${as[@]}" env HOME="$tmp" XDG_RUNTIME_DIR="$tmp" \
    WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 sway --config "$tmp/sway.config" \
    >"$tmp/sway.log" 2>&1 &
compositor=$!
socket=
for _ in $(seq 1 200); do
    for candidate in "$tmp"/wayland-*; do
        case $candidate in *.lock) ;; *) [ -S "$candidate" ] && socket=${candidate##*/} ;; esac
    done
    [ -n "$socket" ] && [ -n "$(find "$tmp" -maxdepth 1 -name 'sway-ipc.*.sock' -type s)" ] && break
    if ! kill -0 "$compositor" 2>/dev/null; then
        echo "SKIP: sway did not start" >&2
        cat "$tmp/sway.log" >&2
        exit 77
    fi
    sleep 0.05
done
[ -n "$socket" ] || { echo "SKIP: sway made no socket" >&2; exit 77; }
ipc=$(find "$tmp" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n 1)
export WAYLAND_DISPLAY="$tmp/$socket"
export SWAYSOCK="$ipc"
export XDG_CURRENT_DESKTOP=sway
export VERADANE_SWAY_LOG="$tmp/sway.log"
"$@"
