#!/usr/bin/env bash
# The web page's benchmark: the same conversions natively and in node through
# the page's .wasm, in one run, with the ratio per kind, and the time from
# dropping a 40 KB pack on the page in Debian's headless Chromium to all its
# pictures painted. Builds what it needs as tools/test-web.sh does.
#   bash tools/bench-web.sh [MILLISECONDS]   (each call repeated that long; default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

bash tools/ensure-packages.sh chromium cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev
bash tools/web.sh >/dev/null

native="$repo/build/web-native"
if ! { cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "-DDRAVELLO_NATIVE_PARTS=cli;tests/web;bench/web" &&
  ninja -C "$native" dravello make_web_samples web_bench_native; } >"$native-build.log" 2>&1; then
  cat "$native-build.log"
  exit 1
fi
rm -rf build/web-samples
"$native/tests/web/make_web_samples" build/web-samples >/dev/null

export DRAVELLO_WEB_SITE="$repo/build/web" DRAVELLO_WEB_SAMPLES="$repo/build/web-samples"
export DRAVELLO_WEB_NPM="$repo/build/web-npm"
echo "Native: $(uname -m), $(g++ --version | head -n 1); rows on the processor's vector path"
node tests/web/bench.mjs "$native/bench/web/web_bench_native" "${1:-300}"
