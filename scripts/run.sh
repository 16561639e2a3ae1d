#!/usr/bin/env bash
# Installs what the game needs, builds the game (not its tests) and starts it; arguments go to
# korvane-cubes (`--help` lists them). The first build takes a few minutes, later starts seconds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$here/build"
log="$dir/build.log"

bash "$here/scripts/setup.sh"

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
mkdir -p "$dir"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  echo "Building Korvane Cubes for the first time; this takes a few minutes..." >&2
  # Optimised, without debug information or tests: what a player needs, built quickly.
  # scripts/test.sh adds the tests to the same folder later.
  if ! cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
      -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$dir/CMakeCache.txt"
    exit 1
  fi
fi
# Quiet unless something fails: the game and its helpers only.
if ! cmake --build "$dir" --target game --parallel "${JOBS:-$(nproc)}" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "run: the build failed; the whole log is $log" >&2
  exit 1
fi
exec "$dir/korvane-cubes" "$@"
