#!/usr/bin/env bash
# Takes docs/look.md's before/after pictures of the game's look: the same screens from two
# builds of korvane-cubes, each in a real window on a private Xvfb server, driven by the game's
# own script steps (the window resized from outside with xdotool, as a person would drag it),
# then cropped to what each picture shows and set side by side, before on the left.
#   tools/look/pictures.sh BEFORE_GAME BEFORE_RESOURCES AFTER_GAME AFTER_RESOURCES [OUT_DIR]
# OUT_DIR defaults to docs/look/. Needs Xvfb, xdotool and ImageMagick's convert.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ $# -lt 4 ] || [ $# -gt 5 ]; then
  echo "usage: $0 BEFORE_GAME BEFORE_RESOURCES AFTER_GAME AFTER_RESOURCES [OUT_DIR]" >&2
  exit 2
fi
out="${5:-$here/docs/look}"
for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
work="$(mktemp -d)"
xpid=""
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb :77 -screen 0 2000x2000x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1

# shoot SIDE NAME WxH PREFS: runs $work/NAME.txt in a WxH window; pictures land in $work/SIDE/.
shoot() {
  local side="$1" name="$2" size="$3" prefs="$4" game res data
  if [ "$side" = before ]; then game="$BEFORE"; res="$BEFORE_RES"; else game="$AFTER"; res="$AFTER_RES"; fi
  data="$(mktemp -d "$work/data.XXXX")"
  [ -n "$prefs" ] && printf '%s\n' "$prefs" > "$data/prefs.json"
  mkdir -p "$work/$side"
  DISPLAY=:77 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --data-dir "$data" --resources "$res" --seed 7 \
    --screenshot-dir "$work/$side" --script "$work/$name.txt" --log-level error &
  local pid=$!
  if [ "$size" != 540x960 ]; then
    DISPLAY=:77 xdotool search --sync --onlyvisible --name "Korvane Cubes" windowsize "${size%x*}" "${size#*x}" >/dev/null
  fi
  wait "$pid" || { echo "the $side game's run of $name failed" >&2; exit 1; }
}
BEFORE="$1" BEFORE_RES="$2" AFTER="$3" AFTER_RES="$4"

# The scripts. Level 1 is solved by these taps; level 89 is the first with nine tubes.
solve='tap-tube 0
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
wait-log UIManager: Showing WinView
wait 1.5'
cat > "$work/landscape.txt" <<S
wait 3.8
screenshot landscape_home.png
tap normalModeButton
wait 2.5
screenshot landscape_level.png
quit
S
cat > "$work/tall.txt" <<S
wait 3.8
tap normalModeButton
wait 2.5
screenshot tall_level.png
quit
S
cat > "$work/level1.txt" <<S
wait 3.8
screenshot home.png
tap normalModeButton
wait 2.5
tap undoButton
wait 0.3
tap-tube 0
wait 0.4
screenshot toast_after_warning.png
tap-tube 0
wait 0.5
$solve
screenshot win.png
tap x2CoinButton
wait 0.32
screenshot x2.png
quit
S
cat > "$work/panels.txt" <<S
wait 3.8
tap normalModeButton
wait 2.5
tap GameCanvas/GameView/shopButton
wait 0.6
tap GameCanvas/ShopView/card/closeButton
wait 0.6
screenshot home_after_shop.png
tap shopButton
wait 0.6
tap GameCanvas/ShopView/card/packs/buyBtn4
wait 0.6
screenshot deposit_over_shop.png
tap GameCanvas/DepositInfoUI/No_Main/Info/Channels/credit_card
wait 0.8
type GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_Number 4242 4242 4242 4241
type GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_Date 13/2
type GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_CVC 12
wait 0.3
tap GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_CVC/Title/HelpBtn
wait 0.5
screenshot card_form.png
quit
S
cat > "$work/hint.txt" <<S
wait 3.8
tap normalModeButton
wait 1
tap GameCanvas/GameView/shopButton
wait 0.6
tap GameCanvas/ShopView/card/packs/buyBtn4
wait 0.6
tap GameCanvas/DepositInfoUI/No_Main/Info/Channels/credit_card
wait 0.8
screenshot toast_over_panel.png
quit
S
cat > "$work/board.txt" <<S
wait 3.8
tap normalModeButton
wait 3.5
screenshot boosters.png
tap-tube 0
wait 0.5
screenshot selection.png
tap-tube 0
wait 0.5
tap GameCanvas/GameView/resetButton
wait 0.05
screenshot restart.png
quit
S
board_prefs='{"CurrentGameLevel": 89, "CurrentCoins": 100, "BoosterData": "{\"undoCount\":0,\"addTubeCount\":0}"}'

for side in before after; do
  shoot "$side" landscape 1280x720 ""
  shoot "$side" tall 500x1083 ""
  shoot "$side" level1 540x960 ""
  shoot "$side" panels 540x960 ""
  shoot "$side" hint 540x960 '{"CurrentGameLevel": 2}'
  shoot "$side" board 540x960 "$board_prefs"
done

# pair NAME SHOT CROP [SCALE%]: the two pictures cropped alike, side by side with a white gap, in
# 256 colours (the backgrounds' gradients band a little, the files stay small).
pair() {
  local name="$1" shot="$2" crop="$3" scale="${4:-50}"
  convert \( "$work/before/$shot" -crop "$crop" +repage \) -size 12x1 xc:white \
    \( "$work/after/$shot" -crop "$crop" +repage \) -gravity center -background white +append \
    -resize "$scale%" +dither -colors 256 -strip "PNG8:$out/$name.png"
}
mkdir -p "$out"
pair landscape landscape_level.png 1280x720+0+0 40
pair landscape_home landscape_home.png 1280x720+0+0 40
pair tall_topbar tall_level.png 500x120+0+0 80
pair buttons home.png 360x560+90+120 60
pair win_buttons win.png 340x300+100+560 60
pair toast_colours toast_after_warning.png 540x340+0+560 50
pair toast_panel toast_over_panel.png 540x700+0+180 45
pair boosters boosters.png 540x170+0+790 60
pair selection selection.png 280x420+0+100 60
pair restart restart.png 540x200+0+330 70
pair panels deposit_over_shop.png 540x900+0+40 40
pair home_after_shop home_after_shop.png 540x960+0+0 35
pair rewards x2.png 540x520+0+80 45
pair card_form card_form.png 540x820+0+100 45
convert "$work/after/landscape_home.png" -resize 30% "$work/after/landscape_level.png" -resize 30% \
  -background white -gravity center +append +dither -colors 256 -strip "PNG8:$out/landscape_after.png"
ls -l "$out"
