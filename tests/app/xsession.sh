# Shared by the smoke tests that drive the game in a real X window from outside: a scratch
# folder, a private Xvfb server, the game started in it with its console kept, waits on that
# console, and a clean stop. Sourced with `smoke` set to the test's name (for its messages).
#   source xsession.sh; start_xvfb; start_game GAME RESOURCES; wait_for TEXT; stop_game

work="$(mktemp -d "${TMPDIR:-/tmp}/korvane-${smoke// /-}.XXXXXX")"
xpid="" gpid="" wid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$smoke: $*" >&2
  [ -f "$work/game.err" ] && tail -n 20 "$work/game.err" >&2
  exit 1
}

# Waits up to a minute (the machine may be busy) for a line in the game's console output.
wait_for() {
  for _ in $(seq 1 600); do
    grep -qF -- "$1" "$work/game.err" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no '$1' in the game's output"
}

# A private X server; it tells us the display number it took.
start_xvfb() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "needs Xvfb and xdotool (scripts/setup.sh installs them)"
  Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# The game in a window on that server, saving into $work/data; `wid` is its window.
start_game() {
  local game="$1" resources="$2"
  shift 2
  # Under the sanitizers: SDL's X and D-Bus libraries leak a little and are unloaded before the
  # leak check can name them; the headless end-to-end runs check the game's own memory.
  [ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
  SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/data" --resources "$resources" --log-level info "$@" \
    2>"$work/game.err" &
  gpid=$!
  wid="$(timeout 60 xdotool search --sync --name '^Korvane Cubes$' | head -n1)" || fail "no game window"
}

# Waits until the saved prefs match a pattern, then ends the game as the system would and
# expects a clean exit.
stop_game_once_saved() {
  for _ in $(seq 1 100); do
    grep -q "$1" "$work/data/prefs.json" 2>/dev/null && break
    sleep 0.1
  done
  kill -TERM "$gpid"
  local status=0
  wait "$gpid" || status=$?
  gpid=""
  [ "$status" -eq 0 ] || fail "the game exited with $status on SIGTERM"
}
