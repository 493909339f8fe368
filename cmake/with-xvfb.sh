#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command on a private Xvfb display, so tests that need a screen can run side by side.
# VERADANE_XVFB_SCREEN gives another size (WIDTHxHEIGHTxDEPTH), for two monitors side by side.
set -u
tmp=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 "${VERADANE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
display=$(head -n 1 "$tmp/display")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
# A runtime folder of the test's own, as a desktop session gives each user one: Qt and the
# programs keep their sockets there.
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
"$@"
