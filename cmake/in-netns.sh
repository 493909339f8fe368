#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command (on its own Xvfb display) in a private network namespace with only
# loopback up, so a test may take SQL Server's fixed ports 1433 and 1434 without meeting
# anything else on the machine. Exits 77, which these tests count as skipped, where no
# such namespace can be made.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${VERADANE_IN_NETNS:-}" != 1 ]; then
    if ! unshare --net true 2>/dev/null; then
        echo "SKIP: cannot make a private network namespace here (unshare --net needs root" \
             "or user namespaces); this test needs ports 1433 and 1434 to itself" >&2
        exit 77
    fi
    VERADANE_IN_NETNS=1 exec unshare --net "$here/in-netns.sh" "$@"
fi
if ! command -v ip >/dev/null; then
    echo "SKIP: 'ip' (Debian package iproute2) is missing, so loopback cannot be brought up" >&2
    exit 77
fi
if ! ip link set lo up; then
    echo "SKIP: cannot bring up loopback in the private network namespace" >&2
    exit 77
fi
exec "$here/with-xvfb.sh" "$@"
