#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run; with --tests, also those of the
# tests, the benchmarks, the sanitizer and fuzzing builds and the package checks.
#   scripts/setup.sh [--tests]
# Only touches apt when something is missing, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libstb-dev libimgui-dev
  nlohmann-json3-dev libfmt-dev libspdlog-dev
  libssl-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev
  fonts-dejavu-core
  libwebkit2gtk-4.1-dev
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool evilwm
    dpkg-dev file desktop-file-utils appstream
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
