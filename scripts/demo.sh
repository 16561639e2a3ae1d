#!/usr/bin/env bash
# A short scripted tour of the game (scripts/demo.txt): the splash, the home screen, level 1
# solved with the tutorial's help, the win screen and level 2. It plays on a save of its own and
# keeps its screenshots in a folder of its own, so neither the player's progress nor the source
# tree is touched.
#   scripts/demo.sh [--headless] [other korvane-cubes options]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/korvane-demo.XXXXXX")"
status=0
bash "$here/scripts/run.sh" --data-dir "$work/save" --screenshot-dir "$work" --script "$here/scripts/demo.txt" \
  "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: failed with exit status $status; its save and log are in $work/save" >&2
  exit "$status"
fi
rm -rf "$work/save"
echo "demo: played level 1 from the home screen to level 2 on a fresh save;" \
  "screenshots in $work (demo-home.png, demo-level1.png, demo-win.png, demo-level2.png)"
