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
python3 - "$repo/build/web" "$name" "$dist/$name.zip" "$commit_time" <<'PYTHON'
import os, sys, time, zipfile

site, name, output, commit_time = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
# Zip dates are local times from 1980 on, in steps of two seconds; the
# commit's time is taken in UTC so the time zone of the build does not count.
date = time.gmtime(max(commit_time, 315532800))[:6]
date = date[:5] + (date[5] - date[5] % 2,)


def entry(path, mode):
    info = zipfile.ZipInfo(path, date)
    info.create_system = 3  # the permissions below are Unix ones
    info.external_attr = mode << 16
    return info


files = []
for folder, subfolders, names in os.walk(site):
    subfolders.sort()
    for file in names:
        files.append(os.path.relpath(os.path.join(folder, file), site).replace(os.sep, "/"))
with zipfile.ZipFile(output + ".part", "w") as archive:
    archive.writestr(entry(name + "/", 0o40755), b"")
    for file in sorted(files):
        info = entry(name + "/" + file, 0o100644)
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(site, file), "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
os.replace(output + ".part", output)
PYTHON
(cd "$dist" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "Wrote $dist/$name.zip:"
for file in "$repo/build/web"/*; do
  echo "  $(basename "$file") ($(stat -c %s "$file") bytes)"
done
cat "$dist/$name.zip.sha256"
