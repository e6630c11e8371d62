#!/usr/bin/env bash
# The Windows side: builds the plug-ins, the WIC DLL, the test hosts and the
# tests twice,
# the 32-bit Dravello.spi in build/win32 and the 64-bit Dravello.sph in
# build/win64, and runs both sets under Wine in the private prefix (with a virtual
# display and the Japanese locale) through ctest, one at a time since they
# share the settings key in the registry. Every test has a time limit, and so
# has Wine's start and the whole run, so a misbehaving Wine ends the run
# instead of hanging it. Then the Windows package's test
# (tests/wic/package.sh), and each build's conversion benchmark and WIC
# benchmark once.
# Exits with ctest's status (and the package test's, and the benchmark's check
# of the row paths).
set -uo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

source tools/build-env.sh
bash tools/ensure-packages.sh "${windows_packages[@]}" || exit 1
source tools/wine-env.sh
source tools/wine-bounded.sh
wine_env_install || exit 1

for entry in "${windows_builds[@]}"; do
  build="$repo/build/${entry%%:*}"
  # The 64-bit build's tests register the 32-bit WIC DLL beside its own.
  other=()
  [ "${entry%%:*}" = win64 ] && other=(-DDRAVELLO_OTHER_WIC_DLL="$repo/build/win32/DravelloWIC32.dll")
  configure_windows_build "$build" "${entry#*:}" "${other[@]}" || exit 1
  ninja -C "$build" || exit 1
done

trap wine_env_stop EXIT
wine_env_start_bounded || exit 1

# Each test ends after WINE_TEST_SECONDS unless it sets a limit of its own;
# each build's run ends after WINE_STAGE_SECONDS, however many tests hang.
status=0
for entry in "${windows_builds[@]}"; do
  echo "--- ${entry%%:*} ---"
  (cd "$repo/build/${entry%%:*}" &&
    timeout --kill-after=30 "${WINE_STAGE_SECONDS:-1200}" \
      ctest --output-on-failure --no-tests=error --timeout "${WINE_TEST_SECONDS:-300}") || status=1
done

# The Windows package made of both builds, installed, upgraded and removed
# per user and for all users in a fresh prefix of its own.
echo "--- Windows package ---"
timeout --kill-after=30 "${WINE_PACKAGE_SECONDS:-900}" bash tests/wic/package.sh "$repo" || status=1

# The conversion benchmark of each build, one run: the times are reported,
# not judged; a row path that gives other bytes than the tables fails.
for entry in "${windows_builds[@]}"; do
  echo "--- conversion benchmark, ${entry%%:*} ---"
  wine_bounded "$repo/build/${entry%%:*}/bench/conversion_benchmark_win.exe" || status=1
done

# The WIC decoder against WIC's PNG decoder, one run, with the DLL
# registered for it alone.
for entry in "${windows_builds[@]}"; do
  build="$repo/build/${entry%%:*}"
  echo "--- WIC benchmark, ${entry%%:*} ---"
  dll=$(ls "$build"/DravelloWIC*.dll)
  converter=$(ls "$build"/dravello*.exe)
  if wine_bounded regsvr32 /s "$dll"; then
    wine_bounded "$build/bench/wic_benchmark_win.exe" "$converter" || status=1
  else
    status=1
  fi
  wine_bounded regsvr32 /s /u "$dll" || status=1
done
exit $status
