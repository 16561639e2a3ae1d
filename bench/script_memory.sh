#!/usr/bin/env bash
# Peak memory of scripted runs of growing length: a run that keeps its size shows the same figure
# for a short and a long script (a run that queued drawing it never showed once grew by about
# 20 KB a frame, 1.2 GB over 60000 frames).
#
#   bash bench/script_memory.sh [--build DIR] [--window]
#
# --window runs in a real window under Xvfb (the xvfb package) instead of headless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
mode=(--headless)
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --window) mode=(); shift ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "script_memory.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "script_memory.sh: needs GNU time (/usr/bin/time, the time package)" >&2; exit 1; }
work="$(mktemp -d)"
xpid=""
trap '[ -n "$xpid" ] && kill "$xpid"; rm -rf "$work"' EXIT
if [ ${#mode[@]} -eq 0 ]; then
  Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy
fi

printf '%8s  %10s  %8s\n' frames "peak (KB)" seconds
for frames in 2000 20000 60000; do
  # The player's road: the home screen, a level, then the frames.
  printf 'wait 3.8\ntap normalModeButton\nframes %d\nquit\n' "$frames" >"$work/run.script"
  /usr/bin/time -f '%M %e' -o "$work/time.txt" "$build/korvane-cubes" "${mode[@]}" --data-dir "$work/data" \
    --resources "$here/resources" --script "$work/run.script" >/dev/null 2>&1
  read -r kb secs <"$work/time.txt"
  printf '%8d  %10d  %8s\n' "$frames" "$kb" "$secs"
done
