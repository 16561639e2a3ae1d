#!/usr/bin/env bash
# Plays the game in a browser: builds the web version and korvane-sandbox, starts the sandbox on
# a free loopback port serving the page and the payments on one origin, and prints the address.
# Ctrl-C stops it. (First run: bash scripts/web/setup.sh installs Emscripten and Chromium.)
#
#   bash scripts/web.sh [--port N] [--jobs N]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
port=0
jobs=4
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "web: unknown option $1" >&2; exit 2 ;;
  esac
done
command -v emcc >/dev/null || { echo "web: emcc not found; run bash scripts/web/setup.sh first" >&2; exit 1; }

native="$root/build"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" --target korvane-sandbox --parallel "$jobs"
page=$(bash "$root/scripts/web/build.sh" "$root/build-web" --jobs "$jobs" | tail -1)

data=${XDG_DATA_HOME:-$HOME/.local/share}/korvane-cubes
mkdir -p "$data"
# The sandbox prints its address ("the game in a browser: http://127.0.0.1:PORT/game/").
exec "$native/korvane-sandbox" --db "$data/web-sandbox.db" --port "$port" --web-root "$page"
