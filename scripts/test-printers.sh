#!/usr/bin/env bash
# Starts a CUPS server of the test desktop ${BLC_TEST_DISPLAY:-:99} unless one answers: its own
# configuration, spool and socket under the desktop's folder (no system service is touched
# but the two cups-pdf queue files in /etc/cups), with two cups-pdf queues, BLC_PDF_A and
# BLC_PDF_B, that write their jobs as PDF files into one known folder. Prints two lines: the
# server's socket (for CUPS_SERVER) and the output folder.
set -euo pipefail
# lpstat -r exits 0 either way; only its words tell.
running() { CUPS_SERVER=$1 lpstat -r 2>/dev/null | grep -q 'is running'; }
disp=${BLC_TEST_DISPLAY:-:99}
n=${disp#:}
dir=${TMPDIR:-/tmp}/blc-desktop$n/cups
out=$dir/Out
sock=$dir/cups.sock
mkdir -p "$dir"
exec 9>"$dir/start.lock"
flock 9

if ! running "$sock"; then
  mkdir -p "$dir"/{root/ppd,spool/tmp,cache,state,log} "$out"
  chmod 0755 "$dir" "$dir/root" "$dir/cache" "$dir/state" "$dir/log"
  chmod 0710 "$dir/spool"; chmod 1770 "$dir/spool/tmp"
  chgrp lp "$dir/spool" "$dir/spool/tmp" "$dir/cache" 2>/dev/null || true
  chmod 0777 "$out"
  cat >"$dir/root/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory No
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
  cat >"$dir/root/cups-files.conf" <<CONF
ServerRoot $dir/root
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
CONF
  setsid /usr/sbin/cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" 9>&- </dev/null \
    >"$dir/log/cupsd.out" 2>&1 &
  for _ in $(seq 1 100); do
    running "$sock" && break
    sleep 0.1
  done
  running "$sock" || { echo "cupsd did not start" >&2; cat "$dir/log/"* >&2; exit 1; }
fi

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
for q in A B; do
  name=BLC_PDF_$q
  conf=/etc/cups/cups-pdf-blc$n$q.conf
  printf 'Out %s\nAnonDirName %s\nLabel 0\nTitlePref 1\nGrp root\n' "$out/$q" "$out/$q" >"$conf"
  mkdir -p "$out/$q" && chmod 0777 "$out/$q"
  if ! CUPS_SERVER=$sock lpstat -p "$name" >/dev/null 2>&1; then
    CUPS_SERVER=$sock lpadmin -p "$name" -E -v "cups-pdf:/blc$n$q" -P "$ppd"
  fi
done
CUPS_SERVER=$sock lpadmin -d BLC_PDF_A
echo "$sock"
echo "$out"
