#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the sanitizers) and runs each from its seed corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 300 s for each of every target
# Environment: KORVANE_FUZZ_DIR (build folder, default build-fuzz; CI passes its sanitizer build,
# which carries the targets too), JOBS (build jobs, and targets run at once; default: cores).
# Inputs that reach new code are kept in $KORVANE_FUZZ_DIR/corpus/<target>/ (the seeds in
# tests/fuzz/corpus/ stay as they are). A crash is written to $KORVANE_FUZZ_DIR/crashes/<target>/;
# mend it, and copy the input to tests/fuzz/crashes/<target>/ so the normal suite replays it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(level collection prefs settings backend paycenter envelope script card journal sandbox)
fi
dir="${KORVANE_FUZZ_DIR:-$here/build-fuzz}"
jobs="${JOBS:-$(nproc)}"

bash "$here/scripts/setup.sh" --tests
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  # Light optimisation and line tables only: quick to build, still exact in its reports.
  CC=clang CXX=clang++ cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF
fi
if ! grep -q '^KORVANE_FUZZ:BOOL=ON' "$dir/CMakeCache.txt"; then
  echo "fuzz: $dir is not configured with -DKORVANE_FUZZ=ON" >&2
  exit 2
fi
cmake --build "$dir" --target korvane_fuzz --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# One target's run; its verdict goes to $dir/fuzz_<target>.verdict.
run_one() {
  local t="$1" log="$dir/fuzz_$1.log" runs
  rm -f "$dir/fuzz_$t.verdict"
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t"
  if "$dir/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$dir/crashes/$t/" -print_final_stats=1 -detect_leaks=0 \
      "$dir/corpus/$t" "$here/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz $t: $runs inputs in ${seconds} s, nothing found" >"$dir/fuzz_$t.verdict"
  else
    echo "FOUND A FAULT" >"$dir/fuzz_$t.verdict"
  fi
}

# The targets run side by side, a core each.
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for t in "${targets[@]}"; do
  verdict="$(cat "$dir/fuzz_$t.verdict" 2>/dev/null || echo "FOUND A FAULT")"
  if [ "$verdict" = "FOUND A FAULT" ]; then
    echo "fuzz $t: FOUND A FAULT (input in $dir/crashes/$t/); the end of $dir/fuzz_$t.log:"
    tail -n 60 "$dir/fuzz_$t.log"
    status=1
  else
    echo "$verdict"
  fi
done
exit $status
