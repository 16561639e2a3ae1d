#!/usr/bin/env bash
# Memory of a running korvane-sandbox (its resident set, VmRSS, from /proc) before and after the
# requests an abusive local client can send: one request with a great many header lines, and
# requests to many distinct paths. A server that bounds what it keeps shows about the same
# figure after as before.
#
#   bash bench/sandbox_memory.sh [--binary PATH] [--headers N] [--paths N] [--path-bytes N]
#                                [--test-control]
#
# Defaults: build/korvane-sandbox, 1000000 header lines, 20000 paths of 4000 bytes each. Only
# bash is needed: the client is bash's own /dev/tcp.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$here/build/korvane-sandbox"
headers=1000000
paths=20000
pathBytes=4000
control=()
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --headers) headers="$2"; shift 2 ;;
    --paths) paths="$2"; shift 2 ;;
    --path-bytes) pathBytes="$2"; shift 2 ;;
    --test-control) control=(--test-control); shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "sandbox_memory.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
# A server that refuses a request closes the connection under the writer: a failed write, not
# the end of this script.
trap '' PIPE
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

"$binary" --port 0 --db "$work/sandbox.db" "${control[@]}" >"$work/out.txt" 2>/dev/null &
pid=$!
port=""
for _ in $(seq 1 200); do
  port="$(sed -n 's|.*serving http://127.0.0.1:\([0-9]*\) .*|\1|p' "$work/out.txt" | head -n1)"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "sandbox_memory.sh: the sandbox did not start" >&2; exit 1; }

rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
peak() { awk '/^VmHWM/ {print $2}' "/proc/$pid/status"; }
# One request on a connection of its own; prints the answer's status line.
ask() {
  local status=""
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&3
  IFS= read -r -t 10 status <&3 || true
  exec 3>&-
  printf '%s' "${status%$'\r'}"
}

ask / >/dev/null
printf '%-44s %10s %10s  %s\n' "after" "RSS (KB)" "peak (KB)" "the next answer"
printf '%-44s %10s %10s  %s\n' "start" "$(rss)" "$(peak)" "$(ask /)"

# Header lines until the server answers or drops the connection.
exec 3<>"/dev/tcp/127.0.0.1/$port"
{
  printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n'
  yes $'X-Pad: y\r' | head -n "$headers"
  printf '\r\n'
} >&3 2>/dev/null || true
IFS= read -r -t 30 first <&3 || first="none"
exec 3>&-
first="${first#HTTP/1.1 }"
printf '%-44s %10s %10s  %s\n' "$headers header lines (answered ${first%% *})" "$(rss)" "$(peak)" "$(ask /)"

long="$(head -c "$pathBytes" /dev/zero | tr '\0' 'p')"
for i in $(seq 1 "$paths"); do
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /%s-%d HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$long" "$i" >&3
  IFS= read -r -t 10 _ <&3 || true
  exec 3>&-
done
printf '%-44s %10s %10s  %s\n' "$paths distinct paths of $pathBytes bytes" "$(rss)" "$(peak)" "$(ask /)"
