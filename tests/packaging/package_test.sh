#!/usr/bin/env bash
# The Debian package as a player gets it: made with cpack from a built build folder, unpacked into
# a root folder of its own as dpkg would install it, and the installed game started headless to
# its home screen. It must find its resources from its own place (../share/korvane-cubes) and
# declare the libraries it needs.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/korvane-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "needs $tool (scripts/setup.sh --tests installs it)"
done
# The package is made in the test's own folder, so two runs never meet.
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { tail -n 30 "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/out/korvane-cubes_*_*.deb 2>/dev/null | head -n1)"
[ -n "$deb" ] || fail "cpack made no korvane-cubes_*.deb: $(ls "$work/out")"

dpkg-deb --field "$deb" Package Version Depends >"$work/fields"
depends="$(sed -n 's/^Depends: //p' "$work/fields")"
for needed in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libcurl4 libssl3 libsqlite3-0 fonts-dejavu-core; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
for gone in libsdl2-mixer libsdl2-image; do
  if grep -q "$gone" <<<"$depends"; then fail "Depends still names $gone: $depends"; fi
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/korvane-cubes usr/bin/korvane-levels usr/bin/korvane-sandbox \
    usr/share/korvane-cubes/Configs/CubeConfig.json usr/share/korvane-cubes/Data/SO/Level1000.json \
    usr/share/applications/com.korvane.Cubes.desktop usr/share/metainfo/com.korvane.Cubes.metainfo.xml \
    usr/share/man/man6/korvane-cubes.6.gz usr/share/man/man1/korvane-levels.1.gz \
    usr/share/man/man1/korvane-sandbox.1.gz usr/share/doc/korvane-cubes/LICENSE; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
# Every font the game ships comes with its licence beside it.
for font in "$root"/usr/share/korvane-cubes/fonts/*.ttf; do
  [ -e "$font" ] || continue
  family="$(basename "$font" .ttf)"
  family="${family%%-*}"
  fonts="$root/usr/share/korvane-cubes/fonts"
  compgen -G "$fonts/$family-*OFL*" >/dev/null || compgen -G "$fonts/$family-*LICEN*" >/dev/null ||
    fail "the font $(basename "$font") has no licence beside it"
done
for n in 16 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${n}x${n}/apps/com.korvane.Cubes.png"
  [ -s "$icon" ] || fail "the package lacks the ${n}px icon"
  file "$icon" | grep -q "PNG image data, $n x $n" || fail "the ${n}px icon is $(file -b "$icon")"
done
if [ -e "$build/korvane-webview" ]; then
  [ -x "$root/usr/bin/korvane-webview" ] || fail "the package lacks the web view helper"
fi

# The installed game, run from elsewhere, to its home screen.
mkdir -p "$work/elsewhere"
cat >"$work/home.script" <<'SCRIPT'
wait 3.8
expect-log UIManager: Showing HomeView
expect-visible normalModeButton
screenshot home.png
quit
SCRIPT
(cd "$work/elsewhere" && "$root/usr/bin/korvane-cubes" --headless --data-dir "$work/data" --screenshot-dir "$work/shots" \
  --script "$work/home.script" >"$work/game.out" 2>&1) || { cat "$work/game.out" >&2; fail "the installed game did not reach its home screen"; }
[ -s "$work/shots/home.png" ] || fail "no screenshot of the home screen"
(cd "$work/elsewhere" && "$root/usr/bin/korvane-levels" verify "$root/usr/share/korvane-cubes/Data/SO/Level1.json" \
  >"$work/verify.out" 2>&1) || { cat "$work/verify.out" >&2; fail "the installed level tool does not find the game's resources"; }
[ "$("$root/usr/bin/korvane-sandbox" --version)" = "$(grep -m1 '^Version:' <(dpkg-deb --field "$deb") | sed 's/^Version: /korvane-sandbox /')" ] ||
  fail "korvane-sandbox --version does not name the package's version"

echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, installed $(du -sk "$root" | cut -f1) KiB;" \
  "the installed game reached its home screen"
