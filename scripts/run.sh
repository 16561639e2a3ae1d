#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to korvane-cubes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh" "$here/build" >&2
exec "$here/build/korvane-cubes" --resources "$here/resources" "$@"
