#!/usr/bin/env bash
# A 50 MB upload to a loopback FTP server (pyftpdlib) through our client beside `curl -T` of
# the same file, passive mode both; prints ours / curl (below 1 means we are faster).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
command -v curl >/dev/null || { echo "ftp_compare: needs curl"; exit 1; }

bench_build ftp_bench
mkdir -p "$work/root"
head -c $((50 * 1024 * 1024)) /dev/urandom >"$work/file.bin"
password=bench-$$
/usr/bin/python3 "$root/tests/platform/net/ftp_server.py" "$work/root" "$password" >"$work/port" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/port")
[ -n "$port" ] || { echo "ftp_compare: the server did not start"; exit 1; }

# curl gets the login from a netrc file, not from its command line.
printf 'machine 127.0.0.1 login user password %s\n' "$password" >"$work/netrc"
ref=$(best_ms curl -s --netrc-file "$work/netrc" -T "$work/file.bin" "ftp://127.0.0.1:$port/ref.bin")
ours=$(BLC_FTP_PORT=$port BLC_FTP_PASSWORD=$password BLC_FTP_FILE=$work/file.bin \
       "$build/bench/ftp_bench" --benchmark_format=csv 2>/dev/null | awk -F, '/BM_FtpUpload/ {print $4}')
cmp -s "$work/file.bin" "$work/root/ours.bin" || { echo "ftp_compare: our uploaded file differs"; exit 1; }
cmp -s "$work/file.bin" "$work/root/ref.bin" || { echo "ftp_compare: curl's uploaded file differs"; exit 1; }
python3 - "$ours" "$ref" <<'PY'
import sys
ours, ref = float(sys.argv[1]), float(sys.argv[2])
print('%-30s %10s %10s %8s' % ('', 'ours ms', 'curl ms', 'ratio'))
print('%-30s %10.0f %10.0f %8.2f' % ('50 MB upload, loopback', ours, ref, ours / max(ref, 1.0)))
PY
