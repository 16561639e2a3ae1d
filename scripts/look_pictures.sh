#!/usr/bin/env bash
# Makes the README's before/after pictures of the game's look (docs/look/): the same screens from
# two builds, each in a real window on a private Xvfb server driven by the game's own script
# steps, then set side by side (before on the left) with ImageMagick.
#   scripts/look_pictures.sh BEFORE_BUILD AFTER_BUILD [OUT_DIR]
# A build folder is one that scripts/build.sh made; the game in it reads the resources of the
# source tree it was configured from. OUT_DIR defaults to docs/look/ in this checkout.
# Needs xvfb-run and ImageMagick's convert.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BEFORE_BUILD AFTER_BUILD [OUT_DIR]" >&2
  exit 2
fi
out="${3:-$here/docs/look}"
# The two-row board: level 89 is the first shipped level with nine tubes.
board_level="${LOOK_BOARD_LEVEL:-89}"

for tool in xvfb-run convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

# The source tree a build folder was configured from.
source_of() {
  local src
  src="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)"
  if [ -z "$src" ] || [ ! -d "$src/resources" ] || [ ! -x "$1/korvane-cubes" ]; then
    echo "$1 is not a built korvane-cubes build folder" >&2
    exit 2
  fi
  printf '%s\n' "$src"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Level 1 from the home screen: the tutorial's toast, the two tubes completed by the last move
# (caught while they sparkle), and the win screen once its entrance has played.
cat > "$work/level1.txt" <<'EOF'
wait 3.8
screenshot home.png
tap normalModeButton
wait 2.5
screenshot toast.png
wait 3.5
tap-tube 0
wait 0.3
tap-tube 2
wait 1.2
tap-tube 1
tap-tube 2
wait 1.2
tap-tube 1
tap-tube 0
wait 1.2
tap-tube 1
tap-tube 2
wait 0.95
expect-log Level completed
screenshot tube_completed.png
wait-log UIManager: Showing WinView
wait 1.5
screenshot win.png
quit
EOF

# The two-row board with no boosters left and too few coins, so both show their price.
cat > "$work/board.txt" <<'EOF'
wait 3.8
tap normalModeButton
wait 3.5
screenshot board_two_rows.png
quit
EOF
board_prefs="{\"CurrentGameLevel\": $board_level, \"CurrentCoins\": 100, \"BoosterData\": \"{\\\"undoCount\\\":0,\\\"addTubeCount\\\":0}\"}"

# Runs one script in a window with a fresh data folder; its screenshots land in $work/$2.
run() {
  local build="$1" side="$2" script="$3" prefs="$4" src data
  src="$(source_of "$build")"
  data="$(mktemp -d "$work/data.XXXX")"
  if [ -n "$prefs" ]; then printf '%s\n' "$prefs" > "$data/prefs.json"; fi
  mkdir -p "$work/$side"
  if ! SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$build/korvane-cubes" --data-dir "$data" --resources "$src/resources" --seed 7 \
      --screenshot-dir "$work/$side" --script "$script" --log-level error; then
    echo "the $side build's run of $(basename "$script") failed" >&2
    exit 1
  fi
}

for side in before after; do
  build="$1"
  if [ "$side" = after ]; then build="$2"; fi
  run "$build" "$side" "$work/level1.txt" ""
  run "$build" "$side" "$work/board.txt" "$board_prefs"
done

# Each pair at half size with a white gap between, in 256 colours without dithering: the
# backgrounds' gradients band a little but the files stay small.
mkdir -p "$out"
for shot in home toast tube_completed win board_two_rows; do
  convert "$work/before/$shot.png" -size 16x960 xc:white "$work/after/$shot.png" +append \
    -resize 50% +dither -colors 256 -strip "PNG8:$out/$shot.png"
done
ls -l "$out"
