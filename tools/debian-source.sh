#!/usr/bin/env bash
# Usage: bash tools/debian-source.sh PACKAGE FOLDER
# Unpacks the Debian source package PACKAGE into FOLDER (made anew) and prints
# FOLDER. For libraries Debian builds for no target of ours (libpng for
# MinGW, zlib and libpng for WebAssembly). The machine's package sources are
# given to apt once more as source entries in a private folder, so that the
# machine's own configuration stays as it is. Every version the lists name is
# tried in turn, newest first, until one comes whole: a suite's index can
# name a version whose files are not there (yet).
set -euo pipefail
package="$1"
folder="$2"

bash "$(dirname "$0")/ensure-packages.sh" dpkg-dev apt >/dev/null

private="${DRAVELLO_APT_SOURCES:-/tmp/dravello-apt-sources}"
mkdir -p "$private/sources.list.d" "$private/lists/partial" "$private/archives/partial"
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$file" >"$private/sources.list.d/$(basename "$file")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$private/sources.list"
else
  : >"$private/sources.list"
fi
apt_private=(-o "Dir::Etc::sourcelist=$private/sources.list" -o "Dir::Etc::sourceparts=$private/sources.list.d"
  -o "Dir::State::Lists=$private/lists" -o "Dir::Cache::archives=$private/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")

if [ -z "$(find "$private/updated" -mmin -360 2>/dev/null)" ]; then
  echo "Reading the source package lists (private copy in $private)" >&2
  apt-get "${apt_private[@]}" -o DPkg::Lock::Timeout=600 update -q >&2
  touch "$private/updated"
fi

versions=$(apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -r -V -u)
if [ -z "$versions" ]; then
  echo "debian-source: no source package $package in the package lists" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for version in $versions; do
  if (cd "$work" && apt-get "${apt_private[@]}" source --download-only -q "$package=$version" >&2); then
    dsc=$(ls "$work"/*.dsc 2>/dev/null | head -n 1)
    if [ -n "$dsc" ]; then
      rm -rf "$folder"
      mkdir -p "$(dirname "$folder")"
      dpkg-source --no-check -x "$dsc" "$folder" >&2
      echo "$folder"
      exit 0
    fi
  fi
  echo "debian-source: $package $version did not come whole; trying the next version" >&2
  rm -rf "${work:?}"/*
done
echo "debian-source: no version of $package could be fetched (tried: $(echo $versions))" >&2
exit 1
