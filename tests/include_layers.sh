#!/usr/bin/env bash
# The game's own folders depend downwards only: app/ (the desktop's entry) may use script/,
# scenes/ and art/; script/ (the scripted driver) may use scenes/ and art/; scenes/ may use
# art/; art/ uses none of them. art/ and scenes/ are shared with the browser build, so neither
# reaches the desktop's SDL backend (engine/sdl/) nor SDL itself. Every include line of the
# three lower folders is read; an upward one fails the check and is named.
#   include_layers.sh SOURCE_DIR    checks the tree
#   include_layers.sh --self-test   checks the check on a small tree of its own
set -euo pipefail

# The folders a layer must not include from, one layer a line: "layer: forbidden ...".
layers=(
  "art: scenes script app engine/sdl"
  "scenes: script app engine/sdl"
  "script: app"
)

check() {
  local root=$1 bad=0 layer forbidden dir hits
  for entry in "${layers[@]}"; do
    layer=${entry%%:*}
    forbidden=${entry#*: }
    dir="$root/$layer"
    [ -d "$dir" ] || { echo "include layers: no $layer/ under $root" >&2; return 2; }
    for up in $forbidden; do
      hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$up/" "$dir" || true)
      if [ -n "$hits" ]; then
        echo "include layers: $layer/ includes $up/:" >&2
        echo "${hits//$root\//}" >&2
        bad=1
      fi
    done
    # SDL's own headers, which come in angle brackets under their own names.
    if [ "$layer" != script ]; then
      hits=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$dir" || true)
      if [ -n "$hits" ]; then
        echo "include layers: $layer/ includes SDL:" >&2
        echo "${hits//$root\//}" >&2
        bad=1
      fi
    fi
  done
  return $bad
}

self_test() {
  local tree status
  tree=$(mktemp -d)
  trap "rm -rf '$tree'" EXIT
  mkdir -p "$tree"/{app,script,scenes,art}
  printf '#include "scenes/Scenes.h"\n#include "art/GameArt.h"\n#include "app/Options.h"\n' >"$tree/app/Main.cpp"
  printf '#include "scenes/Scenes.h"\n' >"$tree/script/Runner.cpp"
  printf '#include "art/GameArt.h"\n#include "engine/World.h"\n// #include "app/GameApp.h" is what this must not do\n' \
    >"$tree/scenes/Scenes.cpp"
  printf '#include "engine/render/Sprite.h"\n' >"$tree/art/GameArt.h"
  check "$tree" 2>/dev/null || { echo "include layers: a tree that depends downwards only was refused" >&2; return 1; }
  local -a upward=(
    'art/GameArt.h|#include "scenes/Scenes.h"'
    'art/GameArt.cpp|  #  include <script/ScriptRunner.h>'
    'scenes/Scenes.h|#include "app/WebCheckout.h"'
    'scenes/Scenes.h|#include <SDL_syswm.h>'
    'scenes/Scenes.h|#include "engine/sdl/SdlApp.h"'
    'script/Runner.h|#include "app/GameApp.h"'
  )
  for case in "${upward[@]}"; do
    file=${case%%|*}
    printf '%s\n' "${case#*|}" >"$tree/$file"
    status=0
    check "$tree" 2>/dev/null || status=$?
    if [ "$status" -ne 1 ]; then
      echo "include layers: missed ${case#*|} in $file" >&2
      return 1
    fi
    rm "$tree/$file"
  done
  echo "include layers: the check passes a downward tree and refuses ${#upward[@]} upward includes"
}

case "${1:-}" in
  --self-test) self_test ;;
  "") echo "usage: include_layers.sh SOURCE_DIR | --self-test" >&2; exit 2 ;;
  *) check "$1" && echo "include layers: art/ <- scenes/ <- script/ <- app/, nothing upward" ;;
esac
