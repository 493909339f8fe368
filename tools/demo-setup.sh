#!/usr/bin/env bash
# ./run demo setup: starts the installed Brennock with a TDS login stand-in behind its test
# button. config.ini in the demo folder is pointed at the stand-in (login sa / demo).
# Without a display it runs on Xvfb, saves screenshots of the dialog and of its test result,
# and closes the dialog with Esc, which saves nothing.
set -euo pipefail
build=$1
dest=$2
standin="$build/tools/tdsstandin/tds_standin"
program="$dest/Brennock"
[ -x "$standin" ] || { echo "missing $standin" >&2; exit 1; }
[ -x "$program" ] || { echo "missing $program" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

"$standin" --port 0 --port-file "$work/port" --login sa:demo --database CarInsuranceAdjustment \
    --lifetime 3600 --log "$dest/standin.log" >"$work/standin.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    [ -s "$work/port" ] && break
    sleep 0.05
done
port=$(cat "$work/port")
[ -n "$port" ] || { echo "the stand-in did not start" >&2; exit 1; }

# Byte-wise, so the file's own encoding and the other lines stay as they are.
config="$dest/config.ini"
[ -f "$config" ] || printf '[Server]\r\n' >"$config"
LC_ALL=C awk -v server="127.0.0.1,$port" '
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
' "$config" >"$work/config.ini"
cat "$work/config.ini" >"$config"
echo "TDS stand-in on 127.0.0.1,$port (login sa / demo); its log: $dest/standin.log"

if [ -n "${DISPLAY:-}" ]; then
    "$program"
    exit 0
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb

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
