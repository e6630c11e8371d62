#!/usr/bin/env bash
# Usage: bash tools/mingw-libraries.sh [i686|x86_64]...   (default: both)
# Builds libpng and libdeflate as static libraries for Windows with the
# MinGW-w64 toolchains, for dravello.exe: Debian builds them for Linux only.
# The sources come from Debian's source packages (tools/debian-source.sh, the
# newest version that comes whole, so no version is pinned here), fetched
# once; the build is offline and kept, so later runs return at once.
#
# For each architecture ARCH the result is CACHE/ARCH/include/{png.h,
# pngconf.h,pnglibconf.h,libdeflate.h} and CACHE/ARCH/lib/{libpng.a,
# libdeflate.a}, CACHE being $DRAVELLO_MINGW_CACHE or build/mingw-libraries in
# the tree. Only libpng's core files are compiled, with its prebuilt default
# configuration (scripts/pnglibconf.h.prebuilt): the configuration Linux
# distributions build too. Its zlib headers are those of libz-mingw-w64-dev,
# the zlib the program links. libdeflate is compiled as its own Makefile
# does, the decompressor and gzip aside; the PNG writer's bytes depend only on
# its version, which is the one the native build takes from Debian.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cache="${DRAVELLO_MINGW_CACHE:-$repo/build/mingw-libraries}"
architectures=("$@")
[ ${#architectures[@]} -eq 0 ] && architectures=(i686 x86_64)
for arch in "${architectures[@]}"; do
  case "$arch" in
    i686 | x86_64) ;;
    *)
      echo "mingw-libraries: unknown architecture $arch (i686 or x86_64)" >&2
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

# fetch_source NAME PACKAGE HEADER: the Debian source package PACKAGE
# unpacked into CACHE/NAME-source once (HEADER, a file at its top, shows it
# came whole); prints the folder.
fetch_source() {
  local name="$1" package="$2" header="$3"
  local folder="$cache/$name-source"
  if [ ! -f "$folder/$header" ]; then
    rm -rf "$folder"
    if ! bash "$repo/tools/debian-source.sh" "$package" "$folder" >/dev/null; then
      echo "mingw-libraries: $name's source could not be had from the Debian source package $package" \
        "(see the lines above); dravello.exe cannot be built without it" >&2
      exit 1
    fi
    # dpkg-source leaves the upstream tarball beside the folder it unpacks.
    rm -f "$cache/${package}"_*
  fi
  echo "$folder"
}

# build_library NAME VERSION ARCH SOURCE_FOLDER FILE...: CACHE/ARCH/lib/libNAME.a
# of the C files FILE... (relative to SOURCE_FOLDER), unless VERSION is built
# there already; the headers go into CACHE/ARCH/include first.
build_library() {
  local name="$1" version="$2" arch="$3" source_folder="$4"
  shift 4
  local prefix="$cache/$arch"
  [ -f "$prefix/$name-built" ] && [ "$(cat "$prefix/$name-built")" = "$version" ] && return 0
  echo "Building $name $version for $arch-w64-mingw32 in $prefix" >&2
  rm -rf "$prefix/objects-$name"
  mkdir -p "$prefix/include" "$prefix/lib"
  local compiler="$arch-w64-mingw32-gcc-posix"
  # The same bytes wherever the cache lies: no folder of this machine in the objects.
  local flags=(-O2 -DNDEBUG -I"$prefix/include" -I"$source_folder" -I"/usr/$arch-w64-mingw32/include"
    "-ffile-prefix-map=$source_folder=$name" "-ffile-prefix-map=$prefix=$name")
  local objects="$prefix/objects-$name" file
  for file in "$@"; do mkdir -p "$objects/$(dirname "$file")"; done
  printf '%s\n' "$@" |
    xargs -P "$(nproc)" -I FILE "$compiler" "${flags[@]}" -c "$source_folder/FILE" -o "$objects/FILE.o"
  local built=()
  for file in "$@"; do built+=("$objects/$file.o"); done
  "$arch-w64-mingw32-ar" rcsD "$prefix/lib/lib$name.a" "${built[@]}"
  rm -rf "$prefix/objects-$name"
  echo "$version" >"$prefix/$name-built"
}

png_source=$(fetch_source libpng libpng1.6 png.h)
if [ ! -f "$png_source/scripts/pnglibconf.h.prebuilt" ]; then
  echo "mingw-libraries: the unpacked libpng1.6 source in $png_source lacks scripts/pnglibconf.h.prebuilt" >&2
  exit 1
fi
png_version=$(sed -n 's/^#define PNG_LIBPNG_VER_STRING "\(.*\)"$/\1/p' "$png_source/png.h")
deflate_source=$(fetch_source libdeflate libdeflate libdeflate.h)
deflate_version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\(.*\)"$/\1/p' "$deflate_source/libdeflate.h")

png_files=()
for name in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio \
  pngwrite pngwtran pngwutil; do
  png_files+=("$name.c")
done
deflate_files=(lib/deflate_compress.c lib/adler32.c lib/crc32.c lib/utils.c lib/x86/cpu_features.c)

for arch in "${architectures[@]}"; do
  prefix="$cache/$arch"
  mkdir -p "$prefix/include"
  cp "$png_source/png.h" "$png_source/pngconf.h" "$prefix/include/"
  cp "$png_source/scripts/pnglibconf.h.prebuilt" "$prefix/include/pnglibconf.h"
  cp "$deflate_source/libdeflate.h" "$prefix/include/"
  build_library png "$png_version" "$arch" "$png_source" "${png_files[@]}"
  build_library deflate "$deflate_version" "$arch" "$deflate_source" "${deflate_files[@]}"
done
