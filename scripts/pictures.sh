#!/usr/bin/env bash
# Takes the README's pictures and the metainfo's screenshots (docs/pictures/): the home screen,
# level 1 with the tutorial's hint, and the win screen, from the demo's tour (scripts/demo.txt),
# each the frame a real window presents (on a private Xvfb server), on a fresh save of its own.
#   scripts/pictures.sh [BUILD_DIR] [OUT_DIR]     defaults: build/, docs/pictures/
# Needs xvfb-run (the xvfb package).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$here/docs/pictures}"
command -v xvfb-run >/dev/null || { echo "pictures: needs xvfb-run (the xvfb package)" >&2; exit 2; }
[ -x "$build/korvane-cubes" ] || { echo "pictures: no korvane-cubes in $build (bash scripts/run.sh builds it)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 720x1280x24" \
  "$build/korvane-cubes" --data-dir "$work/save" --resources "$here/resources" --seed 7 \
  --screenshot-dir "$work/shots" --script "$here/scripts/demo.txt" --log-level error
mkdir -p "$out"
for shot in home level1 win; do cp "$work/shots/demo-$shot.png" "$out/${shot/level1/level}.png"; done
ls -l "$out"
