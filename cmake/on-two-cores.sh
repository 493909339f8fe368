#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one command (on its own Xvfb display) pinned to two of the CPUs this process may use,
# as on a small classroom machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cpus=$(python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2]))')
exec taskset -c "$cpus" "$here/with-xvfb.sh" "$@"
