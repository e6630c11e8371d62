#!/usr/bin/env bash
# Builds the command-line converter natively (Release, no sanitizers) in
# build/native and runs its tests, which run the program as a user would.
set -euo pipefail
cd "$(dirname "$0")/.."

# The native build holds the unit tests, the benchmark and the converter, so
# it needs the packages of all three (stb_image for the encoder's BMP input).
bash tools/ensure-packages.sh cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libstb-dev googletest libgtest-dev \
  libbenchmark-dev

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF
cmake --build build/native --target dravello dravello_cli_tests
ctest --test-dir build/native -L '^cli$' --no-tests=error --output-on-failure -j "$(nproc)"
