#!/usr/bin/env bash
# The game as a player meets it: started in a real X window (a private Xvfb server), driven only
# by real X pointer clicks from outside (xdotool), not by the scripted driver. It clicks PLAY,
# plays level 1 by clicking the tubes, takes the win screen's NEXT, and checks what was saved.
#   window_smoke.sh KORVANE_CUBES_BINARY RESOURCES_DIR
set -euo pipefail

game="$1"
resources="$2"
smoke="window smoke"
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "needs Xvfb and xdotool (scripts/setup.sh installs them)"

# Where things are on the screen: a headless run of the same build dumps level 1's objects.
mkdir -p "$work/probe"
cat >"$work/probe/layout.script" <<'EOF'
wait 3.8
tap normalModeButton
wait 2.5
dump layout.txt
quit
EOF
"$game" --headless --data-dir "$work/probe/data" --resources "$resources" --screenshot-dir "$work/probe" \
  --script "$work/probe/layout.script" 2>/dev/null || fail "the layout probe failed"
height=960
# Centre of a UI rectangle "rect=(x, y, w, h)" (bottom-left origin) in window coordinates.
rect_centre() {
  grep -m1 "$1 active" "$work/probe/layout.txt" |
    sed -E 's/.*rect=\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\).*/\1 \2 \3 \4/' |
    awk -v h="$height" '{ printf "%d %d\n", $1 + $3 / 2, h - ($2 + $4 / 2) }'
}
mapfile -t tubes < <(grep "boardManager/row[A-Za-z]*/Tube active" "$work/probe/layout.txt" |
  sed -E 's/.*screen=\(([-0-9.]+), ([-0-9.]+)\).*/\1 \2/' | awk -v h="$height" '{ printf "%d %d\n", $1, h - $2 }')
[ "${#tubes[@]}" -eq 3 ] || fail "expected level 1's three tubes in the layout, found ${#tubes[@]}"
play="$(rect_centre "HomeView/normalModeButton")"
next="$(rect_centre "WinView/nextButton")"

start_xvfb
start_game "$game" "$resources"
click() { xdotool mousemove --window "$wid" $1 click 1; }

wait_for "UIManager: Showing HomeView"
click "$play"
wait_for "Tutorial: Found target tube"
sleep 2.5  # the cubes fall into their tubes first; a tube takes taps once it is ready
# Level 1's shortest solution, a tube pair at a time; each move lands within a second.
for move in "0 2" "1 2" "1 0" "1 2"; do
  read -r from to <<<"$move"
  click "${tubes[$from]}"
  sleep 0.3
  click "${tubes[$to]}"
  sleep 1.4
done
wait_for "UIManager: Showing WinView with 100 coin reward"
sleep 2  # the screen's entrance and its buttons' fade-in
click "$next"
wait_for "UIManager: Showing GameView for Level 2"

# Progress is saved at once; the game then ends cleanly when asked to.
stop_game_once_saved '"CurrentGameLevel": *2'
grep -q '"CurrentGameLevel": *2' "$work/data/prefs.json" || fail "saved level is not 2: $(cat "$work/data/prefs.json")"
grep -q '"CurrentCoins": *1100' "$work/data/prefs.json" || fail "saved coins are not 1100: $(cat "$work/data/prefs.json")"
if grep -q "UIManager Debug Info\|Test Mode: ON" "$work/game.err"; then fail "developer tools in the player's game"; fi
echo "window smoke: level 1 played with X clicks; saved level 2 and 1100 coins"
