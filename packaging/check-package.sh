#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the Debian package: its desktop entries, metainfo and lintian's verdict, its contents
# against packaging/package-contents.txt, the programs run from the unpacked tree against the
# TDS login stand-in, and the maintainer scripts through install, upgrade, remove and purge
# into a private root (dpkg --root). BUILD is a configured and built build folder; without
# DEB the package is made from it with cpack first, in a folder of its own.
#
#   packaging/check-package.sh BUILD [DEB]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: packaging/check-package.sh BUILD [DEB]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)

work=$(mktemp -d)
standin=
cleanup() {
    if [ -n "$standin" ]; then
        kill "$standin" 2>/dev/null || true
        wait "$standin" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
step() { printf '==> %s\n' "$*"; }
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}
timed() { # name, command...: runs it, prints how long it took and keeps its status
    local name=$1 start status=0
    shift
    start=$(date +%s%N)
    "$@" || status=$?
    printf '%s took %d ms\n' "$name" $((($(date +%s%N) - start) / 1000000))
    return "$status"
}

if [ $# -eq 2 ]; then
    deb=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
else
    step "building the package in $work/cpack"
    (cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work/cpack" >/dev/null)
    deb=$(ls "$work"/cpack/*.deb)
fi
version=$(dpkg-deb -f "$deb" Version)
step "checking $deb (version $version)"

unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"

step "desktop entries and metainfo"
for entry in "$unpacked"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
done
# Exits non-zero on warnings as well as errors.
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.xml || fail "appstreamcli validate"

step "lintian"
lintian_run() { lintian --fail-on error,warning "$deb" 2>&1; }
timed lintian lintian_run || fail "lintian reports errors or warnings"

step "relations"
# Qt's Wayland plugin, for native Wayland sessions.
recommends=$(dpkg-deb -f "$deb" Recommends)
case ", $recommends," in *", qt6-wayland,"*) ;; *) fail "Recommends is '$recommends', without qt6-wayland" ;; esac

step "contents against packaging/package-contents.txt"
# Mode, owner and path (with a link's target); sizes and dates change with every build.
dpkg-deb --contents "$deb" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ' |
    LC_ALL=C sort -k3 >"$work/contents"
diff -u "$here/package-contents.txt" "$work/contents" || fail "contents differ from packaging/package-contents.txt"

step "licence and notices"
# The folder carries the same notices as the package's documents, one stanza for each
# licence of what it ships: ours, Ruffle's, the player's CJK face and Haxe's library.
doc_copyright="$unpacked/usr/share/doc/veradane/copyright"
cmp -s "$doc_copyright" "$unpacked/opt/veradane/COPYRIGHT" ||
    fail "opt/veradane/COPYRIGHT differs from usr/share/doc/veradane/copyright"
cmp -s "$root/LICENSE" "$unpacked/opt/veradane/LICENSE" || fail "opt/veradane/LICENSE is not LICENSE"
for licence in Apache-2.0 MIT OFL-1.1 Expat; do
    grep -qx "License: $licence" "$doc_copyright" || fail "the copyright file has no text of $licence"
done
for covered in 'opt/veradane/ruffle/\*' 'opt/veradane/VX590_Theory' 'opt/veradane/BAK/\*'; do
    grep -qx "Files: $covered" "$doc_copyright" || fail "the copyright file says nothing of $covered"
done
grep -q 'Noto Sans CJK' "$doc_copyright" || fail "the copyright file does not name the CJK face"

step "changelog and versions"
changelog_version=$(zcat "$unpacked/usr/share/doc/veradane/changelog.gz" | sed -n '1s/^veradane (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "changelog's first entry is $changelog_version, the package $version"
for pair in theory:VX590_Theory shell:VX590 setup:Brennock; do
    said=$("$unpacked/usr/bin/veradane-${pair%%:*}" --version)
    [ "$said" = "${pair#*:} $version" ] || fail "veradane-${pair%%:*} --version says '$said'"
done

step "the unpacked programs against the TDS login stand-in"
# It prints "listening PORT" once it listens; the script reads that line and goes on.
coproc STANDIN {
    exec "$build/tools/tdsstandin/tds_standin" --port 0 --lifetime 600 --login sa:secret \
        --database TovrelDemo --database CarInsuranceAdjustment --log "$work/standin.log"
}
standin=$STANDIN_PID
word='' port=''
read -r -t 30 word port <&"${STANDIN[0]}" || true
if [ "$word" != listening ] || [ -z "$port" ]; then
    fail "the stand-in did not start"
    exit 1
fi
server="127.0.0.1,$port"

# Written through the link beside the programs, as Brennock writes it.
write_config() {
    printf '[Server]\r\nServerName=%s\r\nUserName=sa\r\nUserPassword=%s\r\nDataBase=TovrelDemo\r\n' \
        "$server" "$1" >"$unpacked/opt/veradane/config.ini"
}
write_config secret
grep -q "ServerName=$server" "$unpacked/etc/opt/veradane/config.ini" ||
    fail "config.ini written beside the programs did not reach etc/opt/veradane/config.ini"
for name in theory shell; do
    out=$(env -u DISPLAY "$unpacked/usr/bin/veradane-$name" --check 2>&1) ||
        fail "veradane-$name --check: $out"
    [ "$out" = "ok: master and TovrelDemo on $server (TDS 7.4, login not encrypted: the server offers no encryption)" ] ||
        fail "veradane-$name --check said: $out"
done
write_config wrong
for name in theory shell; do
    if out=$(env -u DISPLAY "$unpacked/usr/bin/veradane-$name" --check 2>&1); then
        fail "veradane-$name --check passed with a wrong password: $out"
    fi
done
kill "$standin"
wait "$standin" 2>/dev/null || true
standin=

# The tests of the installed programs, run on the unpacked tree (see InstalledTree).
export VERADANE_INSTALLED_TREE="$unpacked/opt/veradane"
"$root/cmake/with-xvfb.sh" "$build/tests/player/tst_installedplayer" ||
    fail "tst_installedplayer on the unpacked tree"
"$root/cmake/with-xvfb.sh" "$build/tests/shell/tst_shellstartup" \
    installedShellOpensStartPage installedShellFailedCheck ||
    fail "tst_shellstartup on the unpacked tree"
unset VERADANE_INSTALLED_TREE

step "maintainer scripts: install, upgrade, remove and purge in a private root"
# dpkg --root with chrootless scripts: the scripts see DPKG_ROOT and act inside it. The
# dependencies are not in that root, only the FreeTDS driver template the postinst registers.
target="$work/root"
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" "$target/usr/share/tdsodbc"
touch "$target/var/lib/dpkg/status"
cp /usr/share/tdsodbc/odbcinst.ini "$target/usr/share/tdsodbc/"
in_root() {
    dpkg --root="$target" --log=/dev/null --force-script-chrootless --force-depends \
        --force-not-root "$@" >"$work/dpkg.log" 2>&1 || {
        cat "$work/dpkg.log" >&2
        return 1
    }
}
# What the root holds besides dpkg's own database and the driver template.
leftovers() {
    (cd "$target" && find . -mindepth 1 \( -path ./var -o -path ./usr/share/tdsodbc \) -prune \
        -o -print | LC_ALL=C sort | tr '\n' ' ')
}

in_root -i "$deb" || fail "dpkg -i"
[ "$(readlink -f "$target/opt/veradane/config.ini")" = "$target/etc/opt/veradane/config.ini" ] ||
    fail "/opt/veradane/config.ini does not lead to /etc/opt/veradane/config.ini"
grep -q '^\[FreeTDS\]' "$target/etc/odbcinst.ini" 2>/dev/null ||
    fail "postinst did not register the FreeTDS driver"

# The administrator's edit, a killed save's copy, and Brennock's machine-wide store.
printf '[Server]\r\nServerName=db.school\r\n' >"$target/etc/opt/veradane/config.ini"
touch "$target/etc/opt/veradane/config.ini.saving-AbC123" "$target/etc/opt/veradane/config.ini.lock"
mkdir -p "$target/etc/xdg/morvat"
printf '[SoftWare\\morvat\\Setup]\nHostName=db.school\n' >"$target/etc/xdg/morvat/registry.ini"
touch "$target/etc/xdg/morvat/registry.ini.saving-XyZ789"

in_root -i "$deb" || fail "dpkg -i again (upgrade)"
grep -q 'ServerName=db.school' "$target/etc/opt/veradane/config.ini" ||
    fail "an upgrade replaced the administrator's config.ini"
[ "$(grep -c '^\[FreeTDS\]' "$target/etc/odbcinst.ini")" = 1 ] ||
    fail "an upgrade registered the FreeTDS driver twice"

in_root -r veradane || fail "dpkg -r"
expected="./etc ./etc/odbcinst.ini ./etc/opt ./etc/opt/veradane ./etc/opt/veradane/config.ini ./etc/xdg ./etc/xdg/morvat ./etc/xdg/morvat/registry.ini ./usr ./usr/share "
[ "$(leftovers)" = "$expected" ] || fail "after remove the root holds: $(leftovers)"

in_root -P veradane || fail "dpkg -P"
expected="./etc ./etc/odbcinst.ini ./etc/xdg ./usr ./usr/share "
[ "$(leftovers)" = "$expected" ] || fail "after purge the root holds: $(leftovers)"

if [ "$failures" -gt 0 ]; then
    echo "check-package.sh: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package.sh: all checks passed for $(basename "$deb")"
