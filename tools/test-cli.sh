#!/usr/bin/env bash
# Builds the command-line converter natively (Release, no sanitizers) in
# build/native and runs its tests, which run the program as a user would.
# Then builds the Windows converters (dravello.exe in build/win64,
# dravello32.exe in build/win32) and runs a table of representative command
# lines through each under Wine and through the native program, comparing
# the files they leave, stdout, stderr and the exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

# The native build holds the unit tests, the benchmark and the converter, so
# it needs the packages of all three.
source tools/build-env.sh
bash tools/ensure-packages.sh "${native_packages[@]}" "${windows_packages[@]}"

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF
cmake --build build/native --target dravello dravello_cli_tests dravello_windows_parity_tests
ctest --test-dir build/native -L '^cli$' --no-tests=error --output-on-failure -j "$(nproc)"

# The README's converter examples, in a fresh clone of this commit.
bash tests/readme/readme_examples.sh

echo "--- the Windows converters under Wine against the native one ---"
source tools/wine-env.sh
source tools/wine-bounded.sh
wine_env_install
converters=""
for entry in "${windows_builds[@]}"; do
  build="$repo/build/${entry%%:*}"
  configure_windows_build "$build" "${entry#*:}"
  ninja -C "$build" dravello >/dev/null
  program=dravello.exe
  [ "${entry%%:*}" = win32 ] && program=dravello32.exe
  converters+="${converters:+:}$build/$program"
done
trap wine_env_stop EXIT
# The prefix's own processes start here, so that none of them keeps a
# test's pipes open.
wine_env_start_bounded
started=$(date +%s)
DRAVELLO_WINDOWS_CONVERTERS="$converters" ctest --test-dir build/native -L '^cli-windows$' --no-tests=error \
  --output-on-failure -j "$(nproc)" --timeout "${WINE_TEST_SECONDS:-300}"
echo "the Windows converters matched the native one in $(($(date +%s) - started)) s"
