#!/usr/bin/env bash
# The browser tests in one command: builds the web version (and the libraries it needs, cached),
# then plays it in Debian's Chromium against korvane-sandbox (tests/web/browser.test.mjs), and
# tries the browser's HTTP client on its own (tests/web/fetch.test.mjs).
# Without emcc, chromium or node it says so on one line and exits 77, which CTest counts as a
# skip. Pictures of the runs go to NATIVE_BUILD/web-shots.
#
#   scripts/web/test.sh NATIVE_BUILD [--jobs N]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=${1:?usage: scripts/web/test.sh NATIVE_BUILD [--jobs N]}
shift
jobs=2
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    *) echo "web tests: unknown option $1" >&2; exit 2 ;;
  esac
done
skip() { echo "web tests: skipped: $* (bash scripts/web/setup.sh installs what they need)"; exit 77; }
command -v emcc >/dev/null || skip "emcc (Emscripten) not found"
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$chromium" ] || skip "chromium not found"
command -v node >/dev/null || skip "node not found"
for p in korvane-sandbox korvane-cubes; do
  [ -x "$native/$p" ] || { echo "web tests: $native/$p is not built" >&2; exit 1; }
done
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null) ||
    skip "puppeteer-core could not be installed from npm"
fi

page=$(bash "$root/scripts/web/build.sh" "$native/web" --jobs "$jobs" | tail -1)
shots="$native/web-shots"
rm -rf "$shots"
mkdir -p "$shots"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
KORVANE_WEB_PAGE="$page" KORVANE_SANDBOX="$native/korvane-sandbox" KORVANE_GAME="$native/korvane-cubes" \
KORVANE_RESOURCES="$root/resources" KORVANE_WEB_OUT="$shots" CHROMIUM="$chromium" \
KORVANE_FETCH_PAGE="$(dirname "$page")/test-page" \
  node --test --test-concurrency=1 "$root/tests/web/browser.test.mjs" "$root/tests/web/fetch.test.mjs"
