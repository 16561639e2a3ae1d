#!/usr/bin/env bash
# Builds the libraries the web build links, for wasm, from Debian's own source packages
# (`apt-get source`, Debian's patches applied), at the versions this Debian ships:
# zlib, FreeType, SDL2, SDL2_ttf, SDL2_image, SDL2_mixer, OpenSSL's libcrypto and Dear ImGui.
# The header-only libraries (nlohmann/json, fmt, spdlog) are copied from their Debian packages.
#
# The result goes to a folder named after the Debian versions, the compiler and this script, so
# a second run (or CI with the folder kept) costs nothing; a changed version builds anew.
# Prints the folder on its last line.
#
#   scripts/web/deps.sh [--jobs N] [--cache DIR]
set -euo pipefail

jobs=4
cache_root=${KORVANE_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane-web-deps}
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --cache) cache_root=$2; shift 2 ;;
    *) echo "deps: unknown option $1" >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
for tool in emcc emcmake emconfigure emmake emar emranlib apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "deps: $tool not found (bash scripts/web/setup.sh installs it)" >&2; exit 1; }
done

sources=(zlib freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer openssl imgui)
headers=(nlohmann-json3-dev libfmt-dev libspdlog-dev)

# The version `apt-get source` would fetch: the highest one the deb-src lists offer.
src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}
key_text="$(emcc --version | head -1)"$'\n'"$(sha256sum "$0" | cut -d' ' -f1)"
for s in "${sources[@]}"; do
  v=$(src_version "$s")
  [ -n "$v" ] || { echo "deps: no source package $s (is a deb-src entry set? bash scripts/web/setup.sh makes one)" >&2; exit 1; }
  key_text+=$'\n'"$s $v"
done
for h in "${headers[@]}"; do
  key_text+=$'\n'"$h $(dpkg-query -W -f='${Version}' "$h")"
done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-web-deps.XXXXXX")
trap 'cp "$log" "$cache_root/last-build.log" 2>/dev/null || true; rm -rf "$work"' EXIT
stage="$work/prefix"
mkdir -p "$stage/include" "$stage/lib"
log="$work/build.log"
mkdir -p "$cache_root"
start=$(date +%s)
echo "deps: building for wasm into $prefix (log: $log)" >&2

step() { echo "deps: $(($(date +%s) - start))s $*" >&2; }

cd "$work"
step "fetching ${sources[*]}"
# As root apt warns that it cannot drop to its own user for a folder of ours; harmless.
apt-get source -q "${sources[@]}" >>"$log" 2>&1 || { tail -20 "$log" >&2; exit 1; }
srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -iname "$1" | head -1; }

cm() {  # cm SOURCE_DIR [cmake args]: configure, build and install one CMake project
  local src=$1; shift
  local b="$work/build-$(basename "$src")"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
    -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1 \
    || { tail -30 "$log" >&2; exit 1; }
  cmake --build "$b" --parallel "$jobs" >>"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
  cmake --install "$b" >>"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
}

step "zlib"
# Its own configure: Debian's source leaves out the Windows files its CMake build lists.
(
  cd "$(srcdir 'zlib-*')" &&
  emconfigure ./configure --static --prefix="$stage" >>"$log" 2>&1 &&
  emmake make -j"$jobs" libz.a >>"$log" 2>&1 &&
  emmake make install >>"$log" 2>&1
) || { tail -30 "$log" >&2; exit 1; }

step "freetype"
cm "$(srcdir 'freetype-*')" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_ROOT="$stage"

step "SDL2"
cm "$(srcdir 'libsdl2-[0-9]*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF

sdl_dir="$stage/lib/cmake/SDL2"
step "SDL2_ttf"
cm "$(srcdir 'libsdl2-ttf-*')" -DSDL2_DIR="$sdl_dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_INCLUDE_DIRS="$stage/include/freetype2" \
  -DFREETYPE_LIBRARY="$stage/lib/libfreetype.a"

step "SDL2_image"
# PNG only, through its bundled stb_image and miniz (saving screenshots needs no libpng).
cm "$(srcdir 'libsdl2-image-*')" -DSDL2_DIR="$sdl_dir" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

step "SDL2_mixer"
# The game's sounds are synthesised PCM: no decoder is needed.
cm "$(srcdir 'libsdl2-mixer-*')" -DSDL2_DIR="$sdl_dir" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

step "OpenSSL libcrypto"
# The crypto the wire forms need (digests, AES, Base64, the secure random source) and nothing
# that needs sockets, threads or loadable modules.
ossl=$(srcdir 'openssl-*')
(
  cd "$ossl" &&
  emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock no-afalgeng \
    no-ui-console no-tests no-module --prefix="$stage" --openssldir=/ssl --libdir=lib >>"$log" 2>&1 &&
  emmake make -j"$jobs" CROSS_COMPILE= build_generated >>"$log" 2>&1 &&
  emmake make -j"$jobs" CROSS_COMPILE= libcrypto.a >>"$log" 2>&1
) || { tail -30 "$log" >&2; exit 1; }
cp "$ossl/libcrypto.a" "$stage/lib/"
cp -r "$ossl/include/openssl" "$stage/include/"

step "Dear ImGui"
im=$(srcdir 'imgui-*')
mkdir -p "$stage/include/imgui/backends" "$work/build-imgui"
imgui_srcs=("$im"/imgui.cpp "$im"/imgui_draw.cpp "$im"/imgui_tables.cpp "$im"/imgui_widgets.cpp
            "$im"/backends/imgui_impl_sdl.cpp "$im"/backends/imgui_impl_sdlrenderer.cpp)
objs=()
for s in "${imgui_srcs[@]}"; do
  o="$work/build-imgui/$(basename "${s%.cpp}").o"
  em++ -O2 -std=c++17 -I"$im" -I"$stage/include/SDL2" -c "$s" -o "$o" >>"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
  objs+=("$o")
done
emar rcs "$stage/lib/libimgui.a" "${objs[@]}"
cp "$im"/*.h "$stage/include/imgui/"
cp "$im"/backends/imgui_impl_sdl.h "$im"/backends/imgui_impl_sdlrenderer.h "$stage/include/imgui/backends/"

step "header-only libraries"
# Copied, not pointed at: /usr/include also holds the host's C library, which wasm must not see.
cp -r /usr/include/nlohmann /usr/include/fmt /usr/include/spdlog "$stage/include/"

printf '%s\n' "$key_text" >"$stage/VERSIONS"
echo "$(($(date +%s) - start))" >"$stage/BUILD_SECONDS"
mkdir -p "$cache_root"
rm -rf "$prefix.tmp"
cp -a "$stage" "$prefix.tmp"
touch "$prefix.tmp/.complete"
rm -rf "$prefix"
mv "$prefix.tmp" "$prefix"
step "done"
echo "$prefix"
