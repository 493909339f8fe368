#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes legend.jpg: the welcome page of Debian's tomcat10 as a browser shows it while the
# server runs, 1010 x 731. Tomcat runs from its own CATALINA_BASE on 127.0.0.1 and a free
# port for the few seconds the screenshot takes, then stops.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-"$here/legend.jpg"}
width=1010
height=731

need=()
command -v chromium >/dev/null 2>&1 || need+=(chromium)
[ -x /usr/share/tomcat10/bin/catalina.sh ] || need+=(tomcat10)
command -v convert >/dev/null 2>&1 || need+=(imagemagick)
command -v python3 >/dev/null 2>&1 || need+=(python3)
if ((${#need[@]})); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
tomcat=
cleanup() {
    if [ -n "$tomcat" ]; then
        kill "$tomcat" 2>/dev/null || true
        wait "$tomcat" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# A private instance: Debian's configuration and ROOT web application, our port, loopback only,
# no shutdown port and no other connectors.
base="$work/base"
mkdir -p "$base"/{conf,logs,temp,webapps,work}
cp -r /etc/tomcat10/. "$base/conf/"
cp -r /var/lib/tomcat10/webapps/ROOT "$base/webapps/"
cat >"$base/conf/server.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Server port="-1" shutdown="SHUTDOWN">
  <Service name="Catalina">
    <Connector port="$port" address="127.0.0.1" protocol="HTTP/1.1" connectionTimeout="20000"/>
    <Engine name="Catalina" defaultHost="localhost">
      <Host name="localhost" appBase="webapps" unpackWARs="false" autoDeploy="false"/>
    </Engine>
  </Service>
</Server>
XML

CATALINA_HOME=/usr/share/tomcat10 CATALINA_BASE="$base" CATALINA_TMPDIR="$base/temp" \
    /usr/share/tomcat10/bin/catalina.sh run >"$work/tomcat.log" 2>&1 &
tomcat=$!

url="http://127.0.0.1:$port/"
for _ in $(seq 1 120); do
    python3 - "$url" <<'PY' && break
import sys, urllib.request
try:
    urllib.request.urlopen(sys.argv[1], timeout=1).read()
except Exception:
    sys.exit(1)
PY
    kill -0 "$tomcat" 2>/dev/null || { cat "$work/tomcat.log" >&2; exit 1; }
    sleep 0.5
done

flags=(--headless --disable-gpu --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --hide-scrollbars
    --user-data-dir="$work/profile" --window-size=$width,$height)
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
timeout 60 chromium "${flags[@]}" --screenshot="$work/shot.png" "$url" >"$work/chromium.log" 2>&1 ||
    { cat "$work/chromium.log" >&2; exit 1; }

size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = "${width}x${height}" ] || { echo "the screenshot is $size, not ${width}x${height}" >&2; exit 1; }
convert "$work/shot.png" -strip -quality 90 "$out"
identify "$out"
