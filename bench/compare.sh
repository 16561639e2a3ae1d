#!/usr/bin/env bash
# The game against a bare SDL2 program on this machine, side by side in one run: start-up, an
# unchanged frame, CPU while waiting, peak memory, and the worst frame of logic while playing.
# Game and reference run in turn (game, bare, game, bare, ...) and each figure is the median of
# its runs, so a machine whose speed drifts moves both alike.
#
#   bash bench/compare.sh [--build DIR] [--runs N] [--play-runs N] [--seconds S] [--window]
#
# --window runs both in a real window: under the X server of $DISPLAY, or under Xvfb when there
# is none (the xvfb package). Without it, both use SDL's offscreen driver and software renderer.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
runs=5
play_runs=1
seconds=5
window=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --play-runs) play_runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --window) window=(--window); shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

probe="$build/korvane-probe"
bare="$build/korvane-bare"
for b in "$probe" "$bare"; do
  [ -x "$b" ] || { echo "compare.sh: $b is missing; build the project first (bash scripts/build.sh)" >&2; exit 1; }
done

if [ ${#window[@]} -gt 0 ] && [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "compare.sh: --window needs a display or Xvfb" >&2; exit 1; }
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi

# No sound card is needed: SDL's silent driver still runs the mixer, as it does headless.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

# value KEY FILE: the number after KEY on its line.
value() { awk -v k="$1" '$1 == k { print $2; exit }' "$2"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)] }'; }

# Start-up: the wall clock before the process is started against the one it prints at its
# first frame.
first_frame_ms() {
  local out="$work/ff.txt" t0
  t0=$EPOCHREALTIME
  "$@" >"$out"
  awk -v t0="$t0" '$1 == "first_frame_at" { printf "%.2f\n", ($2 - t0) * 1000 }' "$out"
}

echo "measuring: $runs paired runs per figure, ${seconds}s of waiting, $play_runs play run(s) of 20 levels" \
     "(${window[*]:-headless, software renderer})" >&2
: >"$work/ff.game"; : >"$work/ff.bare"
: >"$work/frame.game"; : >"$work/frame.bare"
: >"$work/home.cpu"; : >"$work/home.mem"; : >"$work/level.cpu"
: >"$work/bare.cpu"; : >"$work/bare.mem"; : >"$work/bare2.cpu"
: >"$work/play.mem"; : >"$work/play.worst"; : >"$work/play.flat"; : >"$work/play.load"
for i in $(seq "$runs"); do
  echo "  run $i/$runs" >&2
  first_frame_ms "$probe" first-frame "${window[@]}" >>"$work/ff.game"
  first_frame_ms "$bare" first-frame "${window[@]}" >>"$work/ff.bare"
  "$probe" frame "${window[@]}" >"$work/o" 2>>"$work/log"; value frame_ms "$work/o" >>"$work/frame.game"
  "$bare" frame "${window[@]}" >"$work/o"; value frame_ms "$work/o" >>"$work/frame.bare"
  "$probe" idle-home --seconds "$seconds" "${window[@]}" >"$work/o"
  value cpu_percent "$work/o" >>"$work/home.cpu"; value peak_rss_kb "$work/o" >>"$work/home.mem"
  "$bare" idle --seconds "$seconds" "${window[@]}" >"$work/o"
  value cpu_percent "$work/o" >>"$work/bare.cpu"; value peak_rss_kb "$work/o" >>"$work/bare.mem"
  "$probe" idle-level --seconds "$seconds" "${window[@]}" >"$work/o" 2>>"$work/log"; value cpu_percent "$work/o" >>"$work/level.cpu"
  "$bare" idle --seconds "$seconds" "${window[@]}" >"$work/o"; value cpu_percent "$work/o" >>"$work/bare2.cpu"
done
for i in $(seq "$play_runs"); do
  echo "  play $i/$play_runs (20 levels)" >&2
  "$probe" play --levels 20 "${window[@]}" >"$work/o" 2>>"$work/play.err" || cat "$work/play.err" >&2
  value peak_rss_kb "$work/o" >>"$work/play.mem"
  value worst_logic_ms "$work/o" >>"$work/play.worst"
  value load_frame_logic_ms "$work/o" >>"$work/play.load"
  # Growth from the first level played to the last, in kB.
  awk '$1 == "rss_after_levels_kb" { print $NF - $2 }' "$work/o" >>"$work/play.flat"
done

m() { median <"$work/$1"; }
row() {  # figure game bare unit target
  awk -v f="$1" -v g="$2" -v b="$3" -v u="$4" -v t="$5" 'BEGIN {
    r = (b > 0) ? g / b : 0
    printf "| %s | %.2f %s | %.2f %s | %.2f | %s |\n", f, g, u, b, u, r, t }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo
echo "| figure | game | bare SDL2 | ratio | target |"
echo "|---|---|---|---|---|"
row "start to the first frame of the home screen" "$(m ff.game)" "$(m ff.bare)" ms "≤ 3"
row "an unchanged frame (a level waiting for a tap)" "$(m frame.game)" "$(m frame.bare)" ms "≤ 1.2"
row "CPU while the home screen waits (% of a core)" "$(m home.cpu)" "$(m bare.cpu)" % "≤ 1, near 0"
row "CPU while a level waits for a tap (% of a core)" "$(m level.cpu)" "$(m bare2.cpu)" % "≤ 1, near 0"
row "peak memory, home screen" "$(mb "$(m home.mem)")" "$(mb "$(m bare.mem)")" MB "≤ 1.5"
row "peak memory after 20 levels played" "$(mb "$(m play.mem)")" "$(mb "$(m bare.mem)")" MB "≤ 1.5"
awk -v w="$(m play.worst)" 'BEGIN { printf "| worst frame of logic while playing (main-thread CPU) | %.2f ms | 16.7 ms budget | %.1f %% | ≤ 10 %% |\n", w, w / 16.667 * 100 }'
echo
awk -v l="$(m play.load)" 'BEGIN { printf "the frame that loads the next level: %.2f ms of logic (median of the 20 loads)\n", l }'
awk -v g="$(m play.flat)" 'BEGIN { printf "memory growth from level 1 to level 20: %.1f MB\n", g / 1024 }'
