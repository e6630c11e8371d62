#!/usr/bin/env bash
# Usage: bash tools/mingw-libpng.sh [i686|x86_64]...   (default: both)
# Builds libpng as a static library for Windows with the MinGW-w64
# toolchains, for dravello.exe: Debian builds libpng for Linux only. The
# source comes from Debian's source package (tools/debian-source.sh, the
# newest version that comes whole, so no version is pinned here), fetched
# once; the build is offline and kept, so later runs return at once.
#
# For each architecture ARCH the result is CACHE/ARCH/include/{png.h,
# pngconf.h,pnglibconf.h} and CACHE/ARCH/lib/libpng.a, CACHE being
# $DRAVELLO_LIBPNG_CACHE or build/mingw-libpng in the tree. Only libpng's
# core files are compiled, with its prebuilt default configuration
# (scripts/pnglibconf.h.prebuilt): the configuration Linux distributions
# build too, so the encoder writes the same bytes on both systems. Its zlib
# headers are those of libz-mingw-w64-dev, the zlib the program links.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cache="${DRAVELLO_LIBPNG_CACHE:-$repo/build/mingw-libpng}"
architectures=("$@")
[ ${#architectures[@]} -eq 0 ] && architectures=(i686 x86_64)
for arch in "${architectures[@]}"; do
  case "$arch" in
    i686 | x86_64) ;;
    *)
      echo "mingw-libpng: unknown architecture $arch (i686 or x86_64)" >&2
      exit 2
      ;;
  esac
done

bash "$repo/tools/ensure-packages.sh" gcc-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix \
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 libz-mingw-w64-dev >&2

mkdir -p "$cache"
# Two scripts of the test run may ask at once; the second waits for the first.
exec 9>"$cache/lock"
flock 9

source_folder="$cache/source"
if [ ! -f "$source_folder/png.h" ] || [ ! -f "$cache/source-version" ]; then
  rm -rf "$source_folder" "$cache/source-version"
  if ! bash "$repo/tools/debian-source.sh" libpng1.6 "$source_folder" >/dev/null; then
    echo "mingw-libpng: libpng's source could not be had from the Debian source package libpng1.6" \
      "(see the lines above); dravello.exe cannot be built without it" >&2
    exit 1
  fi
  if [ ! -f "$source_folder/png.h" ] || [ ! -f "$source_folder/scripts/pnglibconf.h.prebuilt" ]; then
    echo "mingw-libpng: the unpacked libpng1.6 source in $source_folder lacks png.h or" \
      "scripts/pnglibconf.h.prebuilt" >&2
    exit 1
  fi
  # dpkg-source leaves the upstream tarball beside the folder it unpacks.
  rm -f "$cache"/libpng1.6_*
  sed -n 's/^#define PNG_LIBPNG_VER_STRING "\(.*\)"$/\1/p' "$source_folder/png.h" >"$cache/source-version"
fi
version=$(cat "$cache/source-version")

core_files=(png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio
  pngwrite pngwtran pngwutil)

for arch in "${architectures[@]}"; do
  prefix="$cache/$arch"
  if [ -f "$prefix/built" ] && [ "$(cat "$prefix/built")" = "$version" ]; then
    continue
  fi
  echo "Building libpng $version for $arch-w64-mingw32 in $prefix" >&2
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/objects"
  cp "$source_folder/png.h" "$source_folder/pngconf.h" "$prefix/include/"
  cp "$source_folder/scripts/pnglibconf.h.prebuilt" "$prefix/include/pnglibconf.h"
  compiler="$arch-w64-mingw32-gcc-posix"
  # The same bytes wherever the cache lies: no folder of this machine in the objects.
  flags=(-O2 -DNDEBUG -I"$prefix/include" -I"/usr/$arch-w64-mingw32/include"
    "-ffile-prefix-map=$source_folder=libpng" "-ffile-prefix-map=$prefix=libpng")
  printf '%s\n' "${core_files[@]}" |
    xargs -P "$(nproc)" -I NAME "$compiler" "${flags[@]}" -c "$source_folder/NAME.c" -o "$prefix/objects/NAME.o"
  objects=()
  for name in "${core_files[@]}"; do objects+=("$prefix/objects/$name.o"); done
  "$arch-w64-mingw32-ar" rcsD "$prefix/lib/libpng.a" "${objects[@]}"
  rm -rf "$prefix/objects"
  echo "$version" >"$prefix/built"
done
