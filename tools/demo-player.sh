#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# tools/demo-player.sh BUILD DEST: starts the TDS login stand-in, points DEST/config.ini at it
# and runs the installed courseware player. Without a display it runs under Xvfb, saves
# screenshots of the menu and of the first two lessons, and quits.
set -euo pipefail
build=$1
dest=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/demo-lib.sh"
demo_init
demo_start_standin TovrelDemo "$dest/standin.log"

cat >"$dest/config.ini" <<INI
[Server]
ServerName=127.0.0.1,$standin_port
UserName=sa
UserPassword=demo
DataBase=TovrelDemo
LPDataBase=TovrelDemo
InsuranceIP=127.0.0.1
ComID=8099
[Product]
Name=Veradane
INI

if [ -n "${DISPLAY:-}" ]; then
    status=0
    "$dest/VX590_Theory" || status=$?
    exit "$status"
fi

demo_start_xvfb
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
    # Nobody can press anything without a display: the demo enters the course with Enter,
    # goes on to the next lesson and quits from there (the lesson's buttons sit 772 pixels
    # down: "下一课" at 209, "退出" at 1071).
    xdotool key Return
    for lesson in 11 12; do
        sleep 4
        import -window root "$dest/lesson-$lesson-screenshot.png"
        echo "Lesson $lesson; screenshot: $dest/lesson-$lesson-screenshot.png"
        [ "$lesson" = 11 ] && xdotool mousemove 209 772 click 1
    done
    xdotool mousemove 1071 772 click 1
    for _ in $(seq 1 40); do
        kill -0 "$player_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill "$player_pid" 2>/dev/null || true
else
    echo "The menu did not appear" >&2
    kill "$player_pid" 2>/dev/null || true
fi
status=0
wait "$player_pid" || status=$?
[ -n "$shown" ] && echo "The player ended with status $status"
exit "$status"
