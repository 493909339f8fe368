#!/usr/bin/env bash
# Installs the programs into a demo folder and starts one of them on demo data.
set -euo pipefail
build=$1
dest=$2
what=${3:-player}
echo "There is nothing to run yet: the programs arrive with the next issues." >&2
exit 0
