#!/usr/bin/env bash
# Runs one command with Debian's openbox managing the current X display (a test's Xvfb), so the
# program meets a real window manager: it places, raises, focuses, closes and iconifies windows.
set -u
[ -n "${DISPLAY:-}" ] || { echo "with-openbox.sh: no X display" >&2; exit 1; }
tmp=$(mktemp -d)
spy=
wm=
trap '[ -n "$spy" ] && kill "$spy" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT

# The window manager sets _NET_SUPPORTING_WM_CHECK once it manages the screen. xprop -spy
# prints the root's properties, then each one that changes (line-buffered through stdbuf); a
# property that does not exist yet cannot be named to it.
exec {props}< <(exec timeout 30 stdbuf -oL xprop -root -spy)
spy=$!
# Bounded, so it never outlives a test that is killed.
timeout "${VERADANE_DESKTOP_LIFETIME:-1200}" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
ready=
while read -r -u "$props" line; do
    case $line in "_NET_SUPPORTING_WM_CHECK(WINDOW): window id #"*) ready=1; break ;; esac
done
kill "$spy" 2>/dev/null
exec {props}<&-
if [ -z "$ready" ]; then
    echo "openbox did not take the display" >&2
    cat "$tmp/openbox.log" >&2
    exit 1
fi
"$@"
