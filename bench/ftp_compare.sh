#!/usr/bin/env bash
# A 50 MB upload to a loopback FTP server (pyftpdlib) through our client (ftp_bench
# --upload, a whole process) beside `curl -T` of the same file, passive mode both; both
# uploaded files must equal the original.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools curl
work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
bench_build ftp_bench
mkdir -p "$work/root"
head -c $((50 * 1024 * 1024)) /dev/urandom >"$work/file.bin"
password=bench-$$
/usr/bin/python3 "$root/tests/platform/net/ftp_server.py" "$work/root" "$password" >"$work/port" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/port")
[ -n "$port" ] || { echo "ftp_compare: the server did not start" >&2; exit 3; }
# curl gets the login from a netrc file, not from its command line.
printf 'machine 127.0.0.1 login user password %s\n' "$password" >"$work/netrc"
export BLC_FTP_PORT=$port BLC_FTP_PASSWORD=$password BLC_FTP_FILE=$work/file.bin
pair_header
pair "FTP upload 50 MB, loopback" --runs "${BLC_BENCH_RUNS:-5}" --peer curl \
  -- curl -s --netrc-file "$work/netrc" -T "$work/file.bin" "ftp://127.0.0.1:$port/ref.bin" \
  -- "$build/bench/ftp_bench" --upload
cmp -s "$work/file.bin" "$work/root/ours.bin" || { echo "ftp_compare: our uploaded file differs" >&2; exit 3; }
cmp -s "$work/file.bin" "$work/root/ref.bin" || { echo "ftp_compare: curl's uploaded file differs" >&2; exit 3; }
