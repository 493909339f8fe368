#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# ./run demo setup: starts the installed Brennock with a TDS login stand-in behind its test
# button. config.ini in the demo folder is pointed at the stand-in (login sa / demo).
# Without a display it runs on Xvfb, saves screenshots of the dialog and of its test result,
# and closes the dialog with Esc, which saves nothing.
set -euo pipefail
build=$1
dest=$2
program="$dest/Brennock"
[ -x "$program" ] || { echo "missing $program" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/demo-lib.sh"
demo_init
demo_start_standin CarInsuranceAdjustment "$dest/standin.log"

# Byte-wise, so the file's own encoding and the other lines stay as they are.
config="$dest/config.ini"
[ -f "$config" ] || printf '[Server]\r\n' >"$config"
LC_ALL=C awk -v server="127.0.0.1,$standin_port" '
    function put(key, value) { print key "=" value (cr ? "\r" : "") }
    { cr = sub(/\r$/, "") }
    /^\[/ { if (inServer) rest(); inServer = ($0 ~ /^\[[Ss][Ee][Rr][Vv][Ee][Rr]\]/) }
    inServer && /^[Ss]erver[Nn]ame=/ { put("ServerName", server); done["s"] = 1; next }
    inServer && /^[Uu]ser[Nn]ame=/ { put("UserName", "sa"); done["u"] = 1; next }
    inServer && /^[Uu]ser[Pp]assword=/ { put("UserPassword", "demo"); done["p"] = 1; next }
    { print $0 (cr ? "\r" : "") }
    function rest() {
        if (!done["s"]) put("ServerName", server)
        if (!done["u"]) put("UserName", "sa")
        if (!done["p"]) put("UserPassword", "demo")
        done["s"] = done["u"] = done["p"] = 1
    }
    END { if (inServer) rest() }
' "$config" >"$demo_work/config.ini"
cat "$demo_work/config.ini" >"$config"

# The machine-wide store (and the demo's password in it) stays in the demo folder, through
# the setting a lab would use to move it, never under /etc.
mkdir -p "$dest/xdg"
export XDG_CONFIG_DIRS="$(cd "$dest/xdg" && pwd):${XDG_CONFIG_DIRS:-/etc/xdg}"

if [ -n "${DISPLAY:-}" ]; then
    "$program"
    exit 0
fi

demo_start_xvfb

"$program" &
brennock=$!
window=$(timeout 20 xdotool search --sync --name '设置数据库服务器' | head -n 1)
sleep 1
shots="$dest/screenshots"
mkdir -p "$shots"
import -window "$window" "$shots/brennock.png"
echo "screenshot: $shots/brennock.png"

# 测试 sits at 32,200 (75 x 25).
xdotool mousemove --window "$window" 69 212 click 1
box=$(timeout 20 xdotool search --sync --name '提示' | head -n 1)
sleep 1
import -window root "$shots/brennock-test.png"
echo "screenshot: $shots/brennock-test.png"
# No window manager on Xvfb: give each window the focus before typing into it.
xdotool windowfocus --sync "$box" key Return
sleep 0.5
xdotool windowfocus --sync "$window" key Escape
status=0
wait "$brennock" || status=$?
echo "Brennock ended with status $status"
