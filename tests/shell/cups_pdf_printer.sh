#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# A CUPS server of the test's own with one cups-pdf queue, "lab-pdf" (A5 by default), in
# FOLDER: it listens on FOLDER/cups.sock only, prints into FOLDER/out and stops after SECONDS.
# cups-pdf reads its settings only from /etc/cups/cups-pdf.conf, so the server runs in a mount
# namespace of its own where a copy pointing into FOLDER is mounted over that file; nothing
# outside the namespace sees it. Needs root (the cups-pdf backend runs as root only).
# Usage: cups_pdf_printer.sh FOLDER SECONDS
set -eu
folder=$1
seconds=$2
[ "$(id -u)" = 0 ] || { echo "cups_pdf_printer: not root" >&2; exit 77; }
for need in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf /etc/cups/cups-pdf.conf \
    /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    [ -e "$need" ] || { echo "cups_pdf_printer: $need is missing" >&2; exit 77; }
done
# cupsd runs its filters as lp, which must reach the spool.
chmod 755 "$folder"
mkdir -p "$folder/etc/ppd" "$folder/spool/tmp" "$folder/cache" "$folder/run" "$folder/log" \
    "$folder/out" "$folder/cups-pdf-spool"
cat >"$folder/etc/cupsd.conf" <<CONF
Listen $folder/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultShared No
MaxJobTime 60
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$folder/etc/cups-files.conf" <<CONF
ServerRoot $folder/etc
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/run
ErrorLog $folder/log/error_log
AccessLog $folder/log/access_log
PageLog $folder/log/page_log
FileDevice No
Sandboxing Relaxed
CONF
cat >"$folder/etc/printers.conf" <<CONF
<Printer lab-pdf>
Info Lab PDF
DeviceURI cups-pdf:/
State Idle
Accepting Yes
Shared No
</Printer>
CONF
sed 's/^\*DefaultPageSize: .*/*DefaultPageSize: A5/; s/^\*DefaultPageRegion: .*/*DefaultPageRegion: A5/;
     s/^\*DefaultImageableArea: .*/*DefaultImageableArea: A5/;
     s/^\*DefaultPaperDimension: .*/*DefaultPaperDimension: A5/' \
    /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$folder/etc/ppd/lab-pdf.ppd"
cat >"$folder/cups-pdf.conf" <<CONF
Out $folder/out
AnonDirName $folder/out
Spool $folder/cups-pdf-spool
Log $folder/log
Grp root
GSTmp $folder/cups-pdf-spool
CONF
exec timeout "$seconds" unshare --mount --propagation private sh -c '
    mount --bind "$1/cups-pdf.conf" /etc/cups/cups-pdf.conf &&
    exec /usr/sbin/cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' sh "$folder"
