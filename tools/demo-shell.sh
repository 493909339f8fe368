#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# tools/demo-shell.sh BUILD DEST: serves the demo web application with Debian's Tomcat on
# 127.0.0.1:8099 (a base folder of its own), starts the TDS login stand-in, points
# DEST/config.ini at both and runs the installed client shell. Both servers stop when the
# shell ends. Without a display it runs under Xvfb and saves a screenshot of the start page.
set -euo pipefail
build=$1
dest=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
webapp="$here/../shell/demo-web/VX590"
program="$dest/VX590"
catalina_home=/usr/share/tomcat10
web_port=8099
for needed in "$program" "$catalina_home/bin/catalina.sh"; do
    [ -e "$needed" ] || { echo "missing $needed" >&2; exit 1; }
done

source "$here/demo-lib.sh"
demo_init
base="$dest/tomcat"

if (exec 3<>"/dev/tcp/127.0.0.1/$web_port") 2>/dev/null; then
    echo "Something already listens on 127.0.0.1:$web_port; stop it first." >&2
    exit 1
fi

# A Tomcat base of our own: loopback only, no shutdown port, just the demo application.
rm -rf "$base"
mkdir -p "$base/conf" "$base/logs" "$base/temp" "$base/work" "$base/webapps"
cp /etc/tomcat10/web.xml /etc/tomcat10/logging.properties "$base/conf/"
# The demo application has no jars: skip Tomcat's scan of its own ones at start-up.
sed 's/^\(tomcat\.util\.scan\.StandardJarScanFilter\.jarsToSkip=\)\\$/\1*.jar,\\/' \
    /etc/tomcat10/catalina.properties >"$base/conf/catalina.properties"
cat >"$base/conf/server.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Server port="-1" shutdown="SHUTDOWN">
  <Service name="Catalina">
    <Connector address="127.0.0.1" port="$web_port" protocol="HTTP/1.1"
               connectionTimeout="20000" URIEncoding="UTF-8"/>
    <Engine name="Catalina" defaultHost="localhost">
      <Host name="localhost" appBase="webapps" unpackWARs="false" autoDeploy="false">
        <Valve className="org.apache.catalina.valves.AccessLogValve" directory="logs"
               prefix="access" suffix=".log" rotatable="false" buffered="false"
               pattern="%h %t &quot;%r&quot; %s %b"/>
      </Host>
    </Engine>
  </Service>
</Server>
XML
cp -r "$webapp" "$base/webapps/VX590"

started=$(date +%s%N)
CATALINA_HOME=$catalina_home CATALINA_BASE=$base CATALINA_TMPDIR=$base/temp \
    JAVA_OPTS="-Djava.awt.headless=true" \
    "$catalina_home/bin/catalina.sh" run >"$base/logs/catalina.out" 2>&1 &
tomcat=$!
demo_track "$tomcat"
for _ in $(seq 1 300); do
    grep -q 'Server startup in' "$base/logs/catalina.out" 2>/dev/null && break
    kill -0 "$tomcat" 2>/dev/null || { cat "$base/logs/catalina.out" >&2; exit 1; }
    sleep 0.1
done
grep -q 'Server startup in' "$base/logs/catalina.out" || { echo "Tomcat did not start" >&2; exit 1; }
echo "Tomcat serves http://127.0.0.1:$web_port/VX590/ (up in $((($(date +%s%N) - started) / 1000000)) ms; base $base)"

demo_start_standin CarInsuranceAdjustment "$dest/standin.log"

# config.ini in code page 936, as the administrator's tool writes it.
printf '[Server]\r\nServerName=127.0.0.1,%s\r\nUserName=sa\r\nUserPassword=demo\r\nDataBase=CarInsuranceAdjustment\r\nLPDataBase=CarInsuranceAdjustment\r\nInsuranceIP=127.0.0.1\r\nComID=%s\r\n[Product]\r\nName=车险查勘定损实训\r\n' \
    "$standin_port" "$web_port" | iconv -f UTF-8 -t GB18030 >"$dest/config.ini"

if [ -n "${DISPLAY:-}" ]; then
    status=0
    "$program" || status=$?
    exit "$status"
fi

demo_start_xvfb
"$program" &
shell_pid=$!
# The start page asks for ready.txt once it has loaded; Tomcat's access log shows it.
for _ in $(seq 1 240); do
    grep -q 'GET /VX590/ready.txt' "$base/logs/access.log" 2>/dev/null && break
    kill -0 "$shell_pid" 2>/dev/null || break
    sleep 0.25
done
status=0
if kill -0 "$shell_pid" 2>/dev/null; then
    sleep 1
    shot="$dest/shell-screenshot.png"
    import -window root "$shot"
    echo "The start page is shown; screenshot: $shot"
    echo "Requests Tomcat served:"
    sed 's/^/    /' "$base/logs/access.log"
    # Without a display nobody can close the window.
    kill "$shell_pid" 2>/dev/null || true
    wait "$shell_pid" 2>/dev/null || true
else
    wait "$shell_pid" || status=$?
    echo "The shell ended with status $status before the start page loaded." >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
