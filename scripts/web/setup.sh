#!/usr/bin/env bash
# Installs what the web build and its browser tests need, beyond scripts/setup.sh: Debian's
# Emscripten (with the acorn parser it runs under Node.js), Debian's Chromium for the tests,
# and source-package access (deb-src) so scripts/web/deps.sh can build the libraries for wasm.
# Players of the desktop game need none of it. A second run costs nothing.
set -euo pipefail

# With what the build itself needs, so this also works on a machine that never built the game:
# the header-only libraries are copied from their packages and the fonts are packed into the page.
packages=(emscripten node-acorn binaryen chromium dpkg-dev python3 cmake ninja-build make perl
          nlohmann-json3-dev libfmt-dev libspdlog-dev fonts-dejavu-core)
# Node.js may come from elsewhere than Debian (its own npm inside); only a missing one is added.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# deb-src entries made from the machine's own Debian sources (deb822 or one-line form), so
# `apt-get source` fetches exactly the versions this Debian ships.
src_list=/etc/apt/sources.list.d/korvane-deb-src.sources
updated=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -q 'debian' "$f" || continue
    sed -E 's/^Types:[[:space:]]*deb$/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | grep debian | sed -E 's/^deb /deb-src /' \
      >/tmp/korvane-deb-src.list || true
    if [ -s /tmp/korvane-deb-src.list ]; then
      "${sudo_cmd[@]}" cp /tmp/korvane-deb-src.list /etc/apt/sources.list.d/korvane-deb-src.list
    fi
  fi
  if [ -s "$tmp" ]; then
    "${sudo_cmd[@]}" cp "$tmp" "$src_list"
  fi
  rm -f "$tmp" /tmp/korvane-deb-src.list
  "${sudo_cmd[@]}" apt-get update -q
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web setup: installing ${missing[*]}"
  [ "$updated" = 1 ] || "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests drive Chromium over the DevTools protocol with puppeteer-core, which
# brings no browser of its own (tests/web/package-lock.json pins it).
here=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -d "$here/tests/web/node_modules/puppeteer-core" ] && [ -f "$here/tests/web/package-lock.json" ]; then
  (cd "$here/tests/web" && npm ci --no-audit --no-fund --ignore-scripts)
fi
