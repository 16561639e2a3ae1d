#!/usr/bin/env bash
# The game with nothing but a keyboard, as a player's keys reach it: a real X window (a private
# Xvfb server) and real X keystrokes from outside (xdotool), no scripted driver. The arrows and
# Return go to the shop and the fourth pack, the card is typed faster than the frames come (a few
# milliseconds a key, the expiry as printed, an e-mail with an s in it), Tab goes from field to
# field, Return pays; Escape goes home; then level 1 is won with the digit keys. The saved coins
# and level are checked afterwards.
#   keyboard_smoke.sh KORVANE_CUBES_BINARY RESOURCES_DIR
set -euo pipefail

game="$1"
resources="$2"
smoke="keyboard smoke"
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
count() { grep -cF -- "$1" "$work/game.err" 2>/dev/null || true; }

start_xvfb
# The built-in payment sandbox serves the payments: no player's settings file.
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
start_game "$game" "$resources"
# No window manager: the keyboard goes where the input focus is put.
xdotool windowfocus --sync "$wid" || fail "the game window does not take the keyboard"
keys() { xdotool key --clearmodifiers --delay 120 "$@"; }

wait_for "UIManager: Showing HomeView"
sleep 0.5
keys Down Down Right Return  # the focus shows on PLAY, then moves to the shop
wait_for "UIManager: Shop button clicked"
sleep 0.8
keys Down Down Down Return  # the fourth pack: 5,000 coins for $50
sleep 0.8
keys Down Return  # past PayPal to the card
sleep 1
xdotool type --delay 5 "4242424242424242"
keys Tab
xdotool type --delay 5 "03/31"
keys Tab
xdotool type --delay 5 "737"
keys Tab
xdotool type --delay 5 "Sam"
keys Tab
xdotool type --delay 5 "Lee"
keys Tab
xdotool type --delay 5 "sam@example.com"
sleep 0.3
keys Return
wait_for "GameManager OnChargeSuceess index = 4"
sleep 1.5
homes="$(count "UIManager: Showing HomeView")"
keys Escape  # the shop closes: home
for _ in $(seq 1 100); do [ "$(count "UIManager: Showing HomeView")" -gt "$homes" ] && break; sleep 0.1; done
[ "$(count "UIManager: Showing HomeView")" -gt "$homes" ] || fail "Escape did not close the shop"
if grep -qF "Restarting game" "$work/game.err"; then fail "a typed s restarted the game"; fi

sleep 0.8
keys Up Return  # the focus came back to the shop button; PLAY is above it
wait_for "Tutorial: Found target tube"
sleep 2.5  # the cubes fall into their tubes first; a tube takes taps once it is ready
# Level 1's shortest solution, the tubes by their digit keys.
for move in "1 3" "2 3" "2 1" "2 3"; do
  read -r from to <<<"$move"
  keys "$from"
  sleep 0.3
  keys "$to"
  sleep 1.4
done
wait_for "UIManager: Showing WinView with 100 coin reward"
sleep 2.5  # the screen's entrance and its buttons' fade-in
keys Return  # NEXT, where the focus went
wait_for "UIManager: Showing GameView for Level 2"

stop_game_once_saved '"CurrentGameLevel": *2'
grep -q '"CurrentGameLevel": *2' "$work/data/prefs.json" || fail "saved level is not 2: $(cat "$work/data/prefs.json")"
grep -q '"CurrentCoins": *6100' "$work/data/prefs.json" || fail "saved coins are not 6100: $(cat "$work/data/prefs.json")"
echo "keyboard smoke: a pack bought and level 1 won with X keystrokes; saved level 2 and 6100 coins"
