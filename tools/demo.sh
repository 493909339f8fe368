#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# ./run demo [player|shell|setup]: installs the programs into a demo folder and
# starts one of them on demo data (tools/demo-NAME.sh does the program's part).
set -euo pipefail
build=$1
dest=$2
what=${3:-player}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
script="$here/demo-$what.sh"
if [ ! -x "$script" ]; then
    echo "There is nothing to run for '$what' yet." >&2
    exit 0
fi
cmake --install "$build" --prefix "$dest" >/dev/null
exec "$script" "$build" "$dest"
