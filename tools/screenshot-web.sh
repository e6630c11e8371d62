#!/usr/bin/env bash
# Writes docs/web-viewer.png, the README's picture of the web page: the real
# page in Debian's headless Chromium, with the project's own sample pictures
# and packs (tests/web/make_web_samples) open.
#   bash tools/screenshot-web.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
output="${1:-$repo/docs/web-viewer.png}"

bash tools/ensure-packages.sh chromium fonts-dejavu-core cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev
bash tools/web.sh >/dev/null

native="$repo/build/web-native"
if ! { cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "-DDRAVELLO_NATIVE_PARTS=cli;tests/web;bench/web" && ninja -C "$native" make_web_samples; } \
  >"$native-build.log" 2>&1; then
  cat "$native-build.log"
  exit 1
fi
rm -rf build/web-samples
"$native/tests/web/make_web_samples" build/web-samples >/dev/null

export DRAVELLO_WEB_SITE="$repo/build/web" DRAVELLO_WEB_SAMPLES="$repo/build/web-samples"
export DRAVELLO_WEB_NPM="$repo/build/web-npm"
node tests/web/screenshot.mjs "$output"
