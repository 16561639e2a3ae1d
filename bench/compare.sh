#!/usr/bin/env bash
# The game as it ships (its own start: log file, saves, the built-in payment sandbox) against a
# bare SDL2 program on this machine, side by side in one run: start-up, an unchanged frame, a full
# redraw, CPU while waiting, memory, the worst frame while playing, and the longest gaps between
# presents in a real window. Every frame figure is a whole frame, from one present to the next.
#
#   bash bench/compare.sh [--build DIR] [--runs N] [--seconds S] [--levels N] [--long-levels N]
#                         [--cores LIST] [--no-window]
#
# Game and reference run in turn (game, bare, game, bare, ...), both pinned to the same cores
# (taskset; --cores, "2,3" by default), and each figure is the median of its runs, so a machine
# whose speed drifts moves both alike. The window rows run under the X server of $DISPLAY, or
# under Xvfb when there is none (the xvfb package); the web checkout row needs korvane-webview
# (built where libwebkit2gtk-4.1 is installed). Headless rows use SDL's offscreen driver and
# software renderer.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
runs=5
seconds=5
levels=20
long_levels=100
cores="2,3"
window=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --long-levels) long_levels="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --no-window) window=0; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

probe="$build/korvane-probe"
bare="$build/korvane-bare"
for b in "$probe" "$bare"; do
  [ -x "$b" ] || { echo "compare.sh: $b is missing; build the project first (bash scripts/build.sh)" >&2; exit 1; }
done
command -v taskset >/dev/null || { echo "compare.sh: needs taskset (util-linux)" >&2; exit 1; }
pin=(taskset -c "$cores")

work="$(mktemp -d)"
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# No sound card is needed: SDL's silent driver still runs the mixer, as it does headless.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# value KEY FILE: the number after KEY on its line.
value() { awk -v k="$1" '$1 == k { print $2; exit }' "$2"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)] }'; }
m() { median <"$work/$1"; }

# Start-up: the wall clock before the process is started against the one it prints at its
# first frame.
first_frame_ms() {
  local out="$work/ff.txt" t0
  t0=$EPOCHREALTIME
  "$@" >"$out"
  awk -v t0="$t0" '$1 == "first_frame_at" { printf "%.2f\n", ($2 - t0) * 1000 }' "$out"
}

echo "measuring: $runs paired runs per figure on cores $cores, ${seconds}s of waiting," \
     "$levels and $long_levels levels played" >&2
for f in ff.game ff.bare frame.game frame.bare redraw.game redraw.ref home.cpu home.mem level.cpu \
         bare.cpu bare.mem bare2.cpu; do : >"$work/$f"; done
for i in $(seq "$runs"); do
  echo "  run $i/$runs" >&2
  first_frame_ms "${pin[@]}" "$probe" first-frame >>"$work/ff.game"
  first_frame_ms "${pin[@]}" "$bare" first-frame >>"$work/ff.bare"
  "${pin[@]}" "$probe" frame >"$work/o" 2>>"$work/log"; value frame_ms "$work/o" >>"$work/frame.game"
  "${pin[@]}" "$bare" frame >"$work/o"; value frame_ms "$work/o" >>"$work/frame.bare"
  "${pin[@]}" "$probe" redraw >"$work/o" 2>>"$work/log"
  value frame_ms "$work/o" >>"$work/redraw.game"; value reference_frame_ms "$work/o" >>"$work/redraw.ref"
  "${pin[@]}" "$probe" idle-home --seconds "$seconds" >"$work/o" 2>>"$work/log"
  value cpu_percent "$work/o" >>"$work/home.cpu"; value peak_rss_kb "$work/o" >>"$work/home.mem"
  "${pin[@]}" "$bare" idle --seconds "$seconds" >"$work/o"
  value cpu_percent "$work/o" >>"$work/bare.cpu"; value peak_rss_kb "$work/o" >>"$work/bare.mem"
  "${pin[@]}" "$probe" idle-level --seconds "$seconds" >"$work/o" 2>>"$work/log"
  value cpu_percent "$work/o" >>"$work/level.cpu"
  "${pin[@]}" "$bare" idle --seconds "$seconds" >"$work/o"; value cpu_percent "$work/o" >>"$work/bare2.cpu"
done

echo "  play ($levels levels, then $long_levels)" >&2
play() {  # LEVELS OUT
  "${pin[@]}" "$probe" play --levels "$1" >"$2" 2>>"$work/play.err" || cat "$work/play.err" >&2
}
play "$levels" "$work/play.short"
play "$long_levels" "$work/play.long"
# Memory at the start of level 2 and at the end, in kB: the figures after each level finished.
rss_at() { awk -v n="$1" '$1 == "rss_after_levels_kb" { print (n == 0 ? $NF : $(n + 1)); exit }' "$2"; }
level2_kb=$(rss_at 1 "$work/play.long")
end_kb=$(rss_at 0 "$work/play.long")

gaps=""
if [ "$window" = 1 ]; then
  if [ -z "${DISPLAY:-}" ]; then
    if command -v Xvfb >/dev/null; then
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
      xvfb_pid=$!
      for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
      export DISPLAY=":$(head -n1 "$work/display")"
    else
      echo "compare.sh: no display and no Xvfb: the window rows are left out" >&2
      window=0
    fi
  fi
fi
if [ "$window" = 1 ]; then
  echo "  in a window: a level load and the shop's road to a checkout, $runs times" >&2
  for f in level_load shop deposit_panel card_form web_checkout; do : >"$work/gap.$f"; done
  for i in $(seq "$runs"); do
    SDL_VIDEODRIVER=x11 "${pin[@]}" "$probe" gaps --window --flow level >"$work/o" 2>>"$work/log" || true
    value gap_level_load_ms "$work/o" >>"$work/gap.level_load"
    SDL_VIDEODRIVER=x11 "${pin[@]}" "$probe" gaps --window --flow shop >"$work/o" 2>>"$work/log" || true
    for f in shop deposit_panel card_form web_checkout; do value "gap_${f}_ms" "$work/o" >>"$work/gap.$f"; done
  done
  gaps=1
fi

row() {  # figure game bare unit target
  awk -v f="$1" -v g="$2" -v b="$3" -v u="$4" -v t="$5" 'BEGIN {
    r = (b > 0) ? g / b : 0
    printf "| %s | %.2f %s | %.2f %s | %.2f | %s |\n", f, g, u, b, u, r, t }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo
echo "| measure | game | bare / budget | ratio | target |"
echo "|---|---|---|---|---|"
row "start to the first home frame, headless" "$(m ff.game)" "$(m ff.bare)" ms "≤ 3"
row "unchanged frame, a 9-tube level (CPU per loop pass)" "$(m frame.game)" "$(m frame.bare)" ms "≤ 1.0"
row "full redraw of a busy board vs the same picture from the cheapest calls" "$(m redraw.game)" "$(m redraw.ref)" ms "≤ 1.0"
row "idle CPU, home waiting (% of a core)" "$(m home.cpu)" "$(m bare.cpu)" % "≤ 1, near 0"
row "idle CPU, level waiting (% of a core)" "$(m level.cpu)" "$(m bare2.cpu)" % "≤ 1, near 0"
row "peak memory, home, headless" "$(mb "$(m home.mem)")" "$(mb "$(m bare.mem)")" MB "≤ 1.5"
row "memory after $levels levels played (drawn)" "$(mb "$(rss_at 0 "$work/play.short")")" "$(mb "$(m bare.mem)")" MB "≤ 1.5"
row "memory after $long_levels levels played (drawn)" "$(mb "$end_kb")" "$(mb "$(m bare.mem)")" MB "≤ 1.5"
awk -v a="$level2_kb" -v b="$end_kb" -v n="$long_levels" 'BEGIN {
  printf "| memory growth from level 2 to level %d | %+.0f kB (%+.1f kB a level) | | | ≤ 1 MB |\n", n, b - a, (b - a) / (n - 1) }'
for f in short long; do
  awk -v w="$(value worst_frame_ms "$work/play.$f")" -v o="$(value frames_over_budget "$work/play.$f")" \
      -v l="$(value load_frame_ms "$work/play.$f")" -v n="$( [ $f = short ] && echo "$levels" || echo "$long_levels")" 'BEGIN {
    printf "| worst frame while playing %d levels (whole frame; a level load: %.2f ms) | %.2f ms | 16.7 ms | %.0f %% | ≤ 50 %%, none over 16.7 ms (%d over) |\n", n, l, w, w / 16.667 * 100, o }'
done
if [ -n "$gaps" ]; then
  for f in level_load shop deposit_panel card_form; do
    row "longest gap between presents in a window: ${f//_/ }" "$(m "gap.$f")" 16.67 ms "≤ 16.7 ms"
  done
  row "game loop frozen while the web checkout opens (longest gap)" "$(m gap.web_checkout)" 16.67 ms "≤ 16.7 ms"
fi
