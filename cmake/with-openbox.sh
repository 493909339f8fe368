#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command with Debian's openbox managing the current X display (a test's Xvfb), so the
# program meets a real window manager: it places, raises, focuses, closes and iconifies windows.
set -u
[ -n "${DISPLAY:-}" ] || { echo "with-openbox.sh: no X display" >&2; exit 1; }
tmp=$(mktemp -d)
wm=
trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT

# openbox sets _NET_SUPPORTING_WM_CHECK early in its start, and a window mapped soon after may
# never be managed (it stays unmapped). It runs its --startup command once it has started; the
# test starts then. Bounded, so it never outlives a test that is killed.
mkfifo "$tmp/ready"
timeout "${VERADANE_DESKTOP_LIFETIME:-1200}" openbox --sm-disable \
    --startup "sh -c 'echo ready >\"$tmp/ready\"'" >"$tmp/openbox.log" 2>&1 &
wm=$!
ready=
read -r -t 30 ready <>"$tmp/ready"
if [ "$ready" != ready ]; then
    echo "openbox did not start" >&2
    cat "$tmp/openbox.log" >&2
    exit 1
fi
"$@"
