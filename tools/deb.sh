#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage -b -us -uc, as Debian
# builds them, from a copy of the tree (what git tracks, uncommitted changes
# included) in OUTPUT_FOLDER/dravello-VERSION/, and leaves the packages in
# OUTPUT_FOLDER (default build/deb/):
#   dravello                             the converter, the file types, the thumbnailer, the man pages
#   dravello-gdk-pixbuf                  the gdk-pixbuf loader
#   qt5-image-formats-plugin-dravello    the Qt 5 image plug-in
#   qt6-image-formats-plugin-dravello    the Qt 6 image plug-in
#   gimp-plugin-dravello                 the GIMP plug-in, for GIMP 2.10 on Debian 12 and for
#                                        GIMP 3 on Debian 13 (tools/build-env.sh picks the headers)
#   dravello-viewer                      the viewer (GTK 4), the default application of the six types
# debian/changelog must have an entry for the project's version. In the
# Debian 13 root: bash tools/trixie-root.sh run bash tools/deb.sh FOLDER.
# Usage: deb.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
out="${1:-$repo/build/deb}"

source tools/build-env.sh
bash tools/ensure-packages.sh "${deb_packages[@]}" git
version=$(bash tools/project-version.sh)
packaged=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$packaged" != "$version" ]; then
  echo "debian/changelog's latest entry is $packaged, the project is at $version: add an entry (dch -v $version)" >&2
  exit 1
fi

rm -rf "$out"
source="$out/dravello-$version"
mkdir -p "$source"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -C "$source" -xf -

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
echo "Building the Debian packages in $source"
if ! (cd "$source" && SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct) DEB_BUILD_OPTIONS="parallel=$jobs noddebs" \
  dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
fi
for deb in "$out"/*.deb; do
  echo "  $(basename "$deb") ($(stat -c %s "$deb") bytes)"
done
