#!/usr/bin/env bash
# Builds the game for the browser: the libraries first (scripts/web/deps.sh, cached), then the
# game with Emscripten. The page ends up in BUILD_DIR/page (index.html, korvane-cubes.js,
# .wasm and .data), ready for `korvane-sandbox --web-root BUILD_DIR/page`.
#
#   scripts/web/build.sh [BUILD_DIR] [--jobs N]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-web"
jobs=4
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "web build: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc >/dev/null || { echo "web build: emcc not found; run bash scripts/web/setup.sh" >&2; exit 1; }

deps=$(bash "$root/scripts/web/deps.sh" --jobs "$jobs" | tail -1)
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DKORVANE_WERROR=ON \
    -DKORVANE_WEB_DEPS="$deps" >/dev/null
else
  cmake "$build" -DKORVANE_WEB_DEPS="$deps" >/dev/null
fi
cmake --build "$build" --parallel "$jobs"
echo "$build/page"
