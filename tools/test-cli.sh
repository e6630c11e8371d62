#!/usr/bin/env bash
# Builds the command-line converter natively (Release, no sanitizers) in
# build/native and runs its tests, which run the program as a user would.
set -euo pipefail
cd "$(dirname "$0")/.."

# The native build holds the unit tests, the benchmark and the converter, so
# it needs the packages of all three.
source tools/build-env.sh
bash tools/ensure-packages.sh "${native_packages[@]}"

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF
cmake --build build/native --target dravello dravello_cli_tests
ctest --test-dir build/native -L '^cli$' --no-tests=error --output-on-failure -j "$(nproc)"

# The README's converter examples, in a fresh clone of this commit.
bash tests/readme/readme_examples.sh
