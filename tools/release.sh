#!/usr/bin/env bash
# Makes the release a user downloads: builds the DLLs and programs that ship
# (the ones the Windows build lists in release-files.txt: the plug-ins and
# the converter, dravello.exe and dravello32.exe), 32-bit in
# build/release-win32 and 64-bit in build/release-win64, without the tests
# and stripped, and writes dist/Dravello-VERSION.zip with its SHA-256 sum
# beside it (dist/Dravello-VERSION.zip.sha256), the Windows package
# dist/Dravello-VERSION-x64.msi and its sum with the winget and Scoop
# manifests made of it (installer/), then the web page's
# dist/Dravello-web-VERSION.zip and its sum (tools/release-web.sh). The zip holds one folder,
# Dravello-VERSION/, with those files, Dravello.txt (the Japanese readme, in
# code page 932), Dravello-en.txt, LICENSE and SHA256SUMS of those files; the
# text files have CRLF line ends, for Notepad.
#
# The same commit gives the same bytes wherever and whenever it is built: the
# DLLs and programs carry no time stamp and no build folder, and the zip's
# entries are in sorted order with fixed permissions, dated with the commit's
# time.
# VERSION is the project's one version (tools/project-version.sh).
# Usage: release.sh [OUTPUT_FOLDER]   (default: dist/ in the tree)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
dist="${1:-$repo/dist}"

# zlib (libz-mingw-w64-dev) is linked into the plug-ins and the converter.
source tools/build-env.sh
bash tools/ensure-packages.sh "${windows_packages[@]}" git python3
version=$(bash tools/project-version.sh)
name="Dravello-$version"
commit_time=$(git log -1 --format=%ct)
# Tools that date what they write (the linker too, were its time stamp on)
# take the commit's time.
export SOURCE_DATE_EPOCH="$commit_time"
if [ -n "$(git status --porcelain)" ]; then
  echo "note: the tree has uncommitted changes; the zip is not exactly that of commit $(git rev-parse --short HEAD)" >&2
fi

folder="$repo/build/release/$name"
rm -rf "$repo/build/release"
mkdir -p "$folder"

# The DLLs and programs, each build listing its own ("NAME PATH" lines).
for entry in "${windows_builds[@]}"; do
  build="$repo/build/release-${entry%%:*}"
  mkdir -p "$build"
  echo "Building the ${entry%%:*} DLLs and converter in $build"
  if ! { configure_windows_build "$build" "${entry#*:}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS=-s -DCMAKE_EXE_LINKER_FLAGS=-s &&
    ninja -C "$build"; } >"$build/release-build.log" 2>&1; then
    cat "$build/release-build.log"
    exit 1
  fi
  while read -r file path; do
    cp "$path" "$folder/$file"
  done <"$build/release-files.txt"
done

# text_file SOURCE NAME ENCODING: SOURCE (UTF-8, LF) with @VERSION@ filled in,
# written as NAME with CRLF line ends in ENCODING. Fails when the encoding
# cannot hold every character exactly (the text read back differs).
text_file() {
  local filled
  filled=$(sed "s/@VERSION@/$version/g" "$1"; echo x)
  filled=${filled%x}
  if ! printf '%s' "$filled" | sed 's/$/\r/' | iconv -f UTF-8 -t "$3" >"$folder/$2" ||
    [ "$(iconv -f "$3" -t UTF-8 "$folder/$2" | sed 's/\r$//'; echo x)" != "${filled}x" ]; then
    echo "$1 does not convert to $3 without loss" >&2
    exit 1
  fi
}
text_file release/Dravello.txt.in Dravello.txt CP932
text_file release/Dravello-en.txt.in Dravello-en.txt ASCII
text_file LICENSE LICENSE ASCII
# Each readme's history names the version that ships.
for readme in release/Dravello.txt.in release/Dravello-en.txt.in; do
  if ! grep -qE "^ver\.${version//./\\.}( |$)" "$readme"; then
    echo "$readme has no history entry \"ver.$version\"" >&2
    exit 1
  fi
done

(cd "$folder" && LC_ALL=C sha256sum $(ls | LC_ALL=C sort) >SHA256SUMS)

mkdir -p "$dist"
python3 tools/reproducible_zip.py "$folder" "$name" "$dist/$name.zip" "$commit_time"
(cd "$dist" && sha256sum "$name.zip" >"$name.zip.sha256")

echo "Wrote $dist/$name.zip:"
for file in "$folder"/*; do
  echo "  $(basename "$file") ($(stat -c %s "$file") bytes)"
done
cat "$dist/$name.zip.sha256"

# The Windows package of the same files (installer/make-msi.sh: the 64-bit
# DLLs and converter, the 32-bit WIC DLL, the four plug-ins, the readmes and
# the licence as the zip has them), its sum, and the package managers'
# manifests made of it (installer/manifests.py): winget's in dist/winget/,
# Scoop's in dist/scoop/.
bash tools/ensure-packages.sh "${installer_packages[@]}"
source installer/links.sh
msi="$name-x64.msi"
bash installer/make-msi.sh "$dist/$msi" "$version" "$folder" "$repo/build/release-win64/DravelloShellNotice.dll" \
  "$repo/build/release/msi"
(cd "$dist" && sha256sum "$msi" >"$msi.sha256")
rm -rf "$dist/winget" "$dist/scoop"
python3 installer/manifests.py "$dist" "$dist/$msi" "$dravello_project_url" "$dravello_download_url"
echo "Wrote $dist/$msi ($(stat -c %s "$dist/$msi") bytes) and its manifests:"
(cd "$dist" && ls winget/* scoop/* | sed 's/^/  /')
cat "$dist/$msi.sha256"

# The web page's zip beside it, made as reproducibly.
bash tools/release-web.sh "$dist"

# The Debian packages beside them (tools/deb.sh); DRAVELLO_RELEASE_DEBS=no
# leaves them out.
if [ "${DRAVELLO_RELEASE_DEBS:-yes}" != no ]; then
  bash tools/deb.sh "$repo/build/release-deb"
  cp "$repo"/build/release-deb/*.deb "$dist/"
  (cd "$dist" && sha256sum -- *.deb >"Dravello-deb-$version.sha256")
  echo "Wrote the Debian packages into $dist:"
  (cd "$dist" && ls -- *.deb | sed 's/^/  /')
fi
