#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command with the current X screen (a test's Xvfb, made wide with VERADANE_XVFB_SCREEN)
# split by RandR into two monitors of half its width side by side, the left one primary, as a
# desktop with two outputs shows them: Qt then has two screens.
set -u
[ -n "${DISPLAY:-}" ] || { echo "with-monitors.sh: no X display" >&2; exit 1; }
size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
width=${size%x*}
height=${size#*x}
half=$((width / 2))
output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
[ -n "$output" ] || { echo "with-monitors.sh: no RandR output" >&2; exit 1; }
{ xrandr --setmonitor left "$half/339x$height/271+0+0" "$output" &&
    xrandr --setmonitor right "$half/339x$height/271+$half+0" none &&
    xrandr --output "$output" --primary; } >/dev/null ||
    { echo "with-monitors.sh: xrandr failed" >&2; exit 1; }
"$@"
