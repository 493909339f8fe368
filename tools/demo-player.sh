#!/usr/bin/env bash
# tools/demo-player.sh BUILD DEST: starts the TDS login stand-in, points DEST/config.ini at it
# and runs the installed courseware player. Without a display it runs under Xvfb and saves a
# screenshot of the menu.
set -euo pipefail
build=$1
dest=$(cd "$2" && pwd)
standin="$build/tools/tdsstandin/tds_standin"
work=$(mktemp -d)
standin_pid=
xvfb_pid=
cleanup() {
    [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null && wait "$standin_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$standin" --port 0 --port-file "$work/port" --login sa:demo --database TovrelDemo \
    --lifetime 3600 --log "$work/standin.log" >"$work/standin.out" 2>&1 &
standin_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/port" ] && break
    kill -0 "$standin_pid" 2>/dev/null || { cat "$work/standin.out" >&2; exit 1; }
    sleep 0.05
done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { echo "The TDS stand-in did not start" >&2; exit 1; }

cat >"$dest/config.ini" <<INI
[Server]
ServerName=127.0.0.1,$port
UserName=sa
UserPassword=demo
DataBase=TovrelDemo
LPDataBase=TovrelDemo
InsuranceIP=127.0.0.1
ComID=8099
[Product]
Name=Veradane
INI
echo "TDS stand-in on 127.0.0.1:$port (login sa/demo, database TovrelDemo)"

if [ -n "${DISPLAY:-}" ]; then
    status=0
    "$dest/VX590_Theory" || status=$?
    exit "$status"
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb
"$dest/VX590_Theory" &
player_pid=$!
# The menu is up once its grey stage is on the screen (1280 x 1024: the 1024 x 768 stage is
# shown at 1.25 times its size, 32 pixels down).
shot="$dest/menu-screenshot.png"
shown=
for _ in $(seq 1 80); do
    kill -0 "$player_pid" 2>/dev/null || break
    if import -window root "$shot" 2>/dev/null &&
        [ "$(convert "$shot" -format '%[hex:p{25,532}]' info: 2>/dev/null)" = 999999 ]; then
        shown=1
        break
    fi
    sleep 0.25
done
if [ -n "$shown" ]; then
    sleep 1 # the labels are drawn with the stage; give the screenshot a settled frame
    import -window root "$shot"
    echo "The menu is shown; screenshot: $shot"
    # Nobody can press "退出" without a display: the demo presses it.
    xdotool mousemove 640 747 click 1
else
    echo "The menu did not appear" >&2
    kill "$player_pid" 2>/dev/null || true
fi
status=0
wait "$player_pid" || status=$?
[ -n "$shown" ] && echo "The player ended with status $status"
exit "$status"
