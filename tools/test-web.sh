#!/usr/bin/env bash
# The web page's tests: builds the page (tools/web.sh) and the native
# converter with the maker of the test files (build/web-native), then runs,
# with node's test runner and its TAP output, the WebAssembly module's tests
# in node and the page's tests in Debian's headless Chromium, served from
# 127.0.0.1. Both compare with the native converter's output.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

bash tools/ensure-packages.sh chromium cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev
bash tools/web.sh

native="$repo/build/web-native"
if ! { cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "-DDRAVELLO_NATIVE_PARTS=cli;tests/web;bench/web" && ninja -C "$native" dravello make_web_samples; } \
  >"$native-build.log" 2>&1; then
  cat "$native-build.log"
  exit 1
fi
rm -rf build/web-samples
"$native/tests/web/make_web_samples" build/web-samples >/dev/null

export DRAVELLO_WEB_SITE="$repo/build/web" DRAVELLO_WEB_SAMPLES="$repo/build/web-samples"
export DRAVELLO_CONVERTER="$native/cli/dravello" DRAVELLO_WEB_NPM="$repo/build/web-npm"
node --no-experimental-fetch --test --test-reporter=tap tests/web/module.test.mjs tests/web/page.test.mjs
