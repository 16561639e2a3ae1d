#!/usr/bin/env bash
# The long crash test: a card purchase killed with SIGKILL at a random moment and the game started
# again, RUNS times (200 by default) against each payment-server profile (the sandbox's full one
# and parts, which does only what the protocol promises); prints how many paid orders were lost,
# credited (or charged) twice, and how many saved states did not read (all three must be 0). The
# default test run does 8 of these per profile.
#
#   bash bench/purchase_crash.sh [--build DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
runs=200
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) runs="$1"; shift ;;
  esac
done
[ -x "$build/korvane_tests" ] || { echo "purchase_crash.sh: build the project first (bash scripts/build.sh)" >&2; exit 1; }
log="$(mktemp "${TMPDIR:-/tmp}/purchase-crash.XXXXXX")"
status=0
KORVANE_CRASH_RUNS="$runs" "$build/korvane_tests" --gtest_filter='*PurchaseCrashTest*' >"$log" 2>&1 || status=$?
grep -E '^crash runs:|^\[  (PASSED|FAILED)' "$log" || true
# A failed run shows what failed; the whole output stays in the log.
if [ "$status" -ne 0 ]; then
  grep -A12 'Failure$' "$log" | head -80
  echo "purchase_crash.sh: the whole output is in $log" >&2
else
  rm -f "$log"
fi
exit "$status"
