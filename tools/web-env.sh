# Sourced by the web page's scripts (test-web.sh, bench-web.sh,
# screenshot-web.sh): what they install, and the native build they share.

# Chromium for the page, the native converter to compare with, and the
# maker of the test files.
source "$(dirname "${BASH_SOURCE[0]}")/build-env.sh"
web_test_packages=(chromium fonts-dejavu-core "${converter_packages[@]}")

# build_web_natives REPO: the converter, make_web_samples and the native
# half of the benchmark in REPO/build/web-native (without the unit tests,
# so no GoogleTest), then the test files in REPO/build/web-samples. Exports
# where the page's test scripts find all of it.
build_web_natives() {
  local repo="$1"
  local native="$repo/build/web-native"
  mkdir -p "$native"
  if ! { cmake -S "$repo" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    "-DDRAVELLO_NATIVE_PARTS=cli;tests/web;bench/web" &&
    ninja -C "$native" dravello make_web_samples web_bench_native; } >"$native/web-build.log" 2>&1; then
    cat "$native/web-build.log" >&2
    return 1
  fi
  rm -rf "$repo/build/web-samples"
  "$native/tests/web/make_web_samples" "$repo/build/web-samples" >/dev/null
  export DRAVELLO_WEB_SITE="$repo/build/web" DRAVELLO_WEB_SAMPLES="$repo/build/web-samples"
  export DRAVELLO_CONVERTER="$native/cli/dravello" DRAVELLO_WEB_NPM="$repo/build/web-npm"
  export DRAVELLO_WEB_BENCH_NATIVE="$native/bench/web/web_bench_native"
  export DRAVELLO_WEB_MAKE_SAMPLES="$native/tests/web/make_web_samples"
}

# prepare_web_run: what the page's test, benchmark and screenshot scripts
# all start with, from the top of the tree: the packages, the page
# (tools/web.sh) and the native side (build_web_natives).
prepare_web_run() {
  bash tools/ensure-packages.sh "${web_test_packages[@]}"
  bash tools/web.sh >/dev/null
  build_web_natives "$PWD"
}
