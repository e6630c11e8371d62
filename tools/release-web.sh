#!/usr/bin/env bash
# The web page's part of the release: builds the site (tools/web.sh) and
# writes dist/Dravello-web-VERSION.zip with its SHA-256 sum beside it. The zip
# holds one folder, Dravello-web-VERSION/, which is the whole site, ready for
# any static host.
#
# The same commit gives the same bytes wherever and whenever it is built, as
# the plug-ins' zip does: the build writes no time or build folder into the
# files, and the zip's entries are in sorted order with fixed permissions,
# dated with the commit's time. VERSION is the project's one version
# (tools/project-version.sh).
# Usage: release-web.sh [OUTPUT_FOLDER]   (default: dist/ in the tree)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
dist="${1:-$repo/dist}"

bash tools/ensure-packages.sh git python3
version=$(bash tools/project-version.sh)
name="Dravello-web-$version"
commit_time=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH="$commit_time"
if [ -n "$(git status --porcelain)" ]; then
  echo "note: the tree has uncommitted changes; the zip is not exactly that of commit $(git rev-parse --short HEAD)" >&2
fi

bash tools/web.sh >/dev/null
mkdir -p "$dist"
python3 tools/reproducible_zip.py "$repo/build/web" "$name" "$dist/$name.zip" "$commit_time"
(cd "$dist" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "Wrote $dist/$name.zip:"
for file in "$repo/build/web"/*; do
  echo "  $(basename "$file") ($(stat -c %s "$file") bytes)"
done
cat "$dist/$name.zip.sha256"
