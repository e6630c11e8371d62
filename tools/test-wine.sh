#!/usr/bin/env bash
# The Windows side: builds the 32-bit plug-in, the test host and the tests in
# build/win32, and runs them under Wine in the private prefix (with a virtual
# display and the Japanese locale) through ctest, one at a time since they
# share the settings key in the registry. Every test has a time limit, and so
# has Wine's start and the whole run, so a misbehaving Wine ends the run
# instead of hanging it. Exits with ctest's status.
set -uo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

bash tools/ensure-packages.sh cmake ninja-build g++ g++-mingw-w64-i686 googletest || exit 1
source tools/wine-env.sh
source tools/wine-bounded.sh
wine_env_install || exit 1

build="$repo/build/win32"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null || exit 1
ninja -C "$build" || exit 1

trap wine_env_stop EXIT
wine_env_start_bounded || exit 1

# Each test ends after WINE_TEST_SECONDS unless it sets a limit of its own;
# the whole run ends after WINE_STAGE_SECONDS, however many tests hang.
cd "$build"
timeout --kill-after=30 "${WINE_STAGE_SECONDS:-2400}" \
  ctest --output-on-failure --no-tests=error --timeout "${WINE_TEST_SECONDS:-300}"
