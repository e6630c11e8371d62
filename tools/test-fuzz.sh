#!/usr/bin/env bash
# Fuzzing of recognition and conversion with libFuzzer under the address and
# undefined-behaviour sanitizers. Builds the fuzzer in build/fuzz, writes the
# seed pictures, runs every seed once at full length, then fuzzes for a
# minute from the working corpus in build/fuzz/corpus. Fails on any crash,
# sanitizer report, leak or failed check; the input that caused it is left
# in build/fuzz/artifacts.
#   bash tools/test-fuzz.sh                     # about a minute
#   bash tools/test-fuzz.sh --long [SECONDS]    # every core, 30 minutes unless told
set -euo pipefail
cd "$(dirname "$0")/.."

long_seconds=0
if [ "${1:-}" = "--long" ]; then long_seconds="${2:-1800}"; fi

bash tools/ensure-packages.sh cmake ninja-build clang libclang-rt-14-dev

out="$PWD/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVELLO_NATIVE_PARTS=fuzz \
  >/dev/null
ninja -C "$out" dravello_fuzzer dravello_fuzz_seeds
fuzzer="$out/fuzz/dravello_fuzzer"

rm -rf "$out/seeds" "$out/large-seeds"
"$out/fuzz/dravello_fuzz_seeds" "$out/seeds" "$out/large-seeds"
mkdir -p "$out/corpus" "$out/artifacts"

# The input's temporary file goes to memory where there is some.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
limits=(-rss_limit_mb=2048 -timeout=10 -artifact_prefix="$out/artifacts/")

echo "Seeds, once each:"
"$fuzzer" "${limits[@]}" "$out"/seeds/* "$out"/large-seeds/* 2>"$out/seeds.log" || {
  tail -n 40 "$out/seeds.log"
  exit 1
}
echo "  $(($(ls "$out/seeds" | wc -l) + $(ls "$out/large-seeds" | wc -l))) seeds passed"

if [ "$long_seconds" -gt 0 ]; then
  cores="$(nproc)"
  echo "Fuzzing for $long_seconds s with $cores workers (logs in $out/fuzz-*.log)"
  cd "$out"
  "$fuzzer" "${limits[@]}" -max_len=4096 -max_total_time="$long_seconds" -print_final_stats=1 \
    -jobs="$cores" -workers="$cores" corpus seeds
else
  echo "Fuzzing for 60 s:"
  "$fuzzer" "${limits[@]}" -max_len=4096 -max_total_time=60 -print_final_stats=1 \
    "$out/corpus" "$out/seeds" 2>"$out/fuzz.log" || {
    tail -n 60 "$out/fuzz.log"
    exit 1
  }
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$out/fuzz.log" | sed 's/^/  /'
fi
