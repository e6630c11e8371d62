#!/usr/bin/env bash
# Native stage: the unit tests under the address and undefined-behaviour
# sanitizers (build/native-asan), the calls from eight threads at once under
# the thread sanitizer (build/native-tsan), then the conversion, pack and
# encoding benchmarks in an optimised build (build/native), each run once
# briefly to show that it works, and in the same build the desktop parts
# through their real clients (tests/desktop/build_tree_test.py).
# Speed is reported, not asserted.
set -euo pipefail
cd "$(dirname "$0")/.."

# The native build holds the unit tests, the benchmark and the converter, so
# it needs the packages of all three; libtsan2 is gcc's thread sanitizer.
source tools/build-env.sh
bash tools/ensure-packages.sh "${native_packages[@]}" libtsan2 "${desktop_tree_packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

echo "--- unit tests (sanitizers)"
cmake -S . -B build/native-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRAVELLO_SANITIZE=ON
cmake --build build/native-asan
(cd build/native-asan && ctest --output-on-failure -j "$jobs")

echo "--- calls from several threads (thread sanitizer)"
cmake -S . -B build/native-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRAVELLO_NATIVE_PARTS=tests/threads \
  -DDRAVELLO_SANITIZE_THREADS=ON
cmake --build build/native-tsan
# Any report of the sanitizer fails the run.
(cd build/native-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --output-on-failure)

echo "--- conversion, pack and encoding benchmarks (optimised)"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF -DDRAVELLO_DESKTOP=ON
cmake --build build/native --target conversion_benchmark pack_benchmark encode_benchmark
build/native/bench/conversion_benchmark --benchmark_min_time=0.05
build/native/bench/pack_benchmark --benchmark_min_time=0.05
build/native/bench/encode_benchmark --benchmark_min_time=0.05

# The loadable modules are loaded by their hosts' own libraries, which the
# sanitizers' runtime would have to be preloaded into: they are tested in
# the optimised build, as they ship.
echo "--- the desktop parts in the build tree (GdkPixbuf, QImageReader, the thumbnailer)"
cmake --build build/native --target pixbufloader-pece pece_qt5_plugin pece_qt6_plugin qt5_read qt6_read \
  dravello-thumbnailer make_samples_native print_file_types dravello
(cd build/native && ctest --output-on-failure -R '^desktop\.')
