#!/usr/bin/env bash
# Configures (when new) and builds one build folder with every test and benchmark.
#   scripts/build.sh [DIR] [extra cmake arguments...]
# Installs what the tests need first (scripts/setup.sh --tests).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$here/build}"
shift || true

bash "$here/scripts/setup.sh" --tests

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
else
  # A folder scripts/run.sh made for the game alone gains the tests and benchmarks.
  cmake -S "$here" -B "$dir" -DKORVANE_BUILD_TESTS=ON "$@" >/dev/null
fi
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
