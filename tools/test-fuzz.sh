#!/usr/bin/env bash
# Fuzzing with libFuzzer under the address and undefined-behaviour
# sanitizers. Builds the fuzzers in build/fuzz: one over recognition and
# conversion (each input in memory once through every row path this machine
# runs: tables, SSE2, AVX2), one over pack reading, one over the way back
# (pictures encoded and decoded, LZSS streams and packs written and read),
# and the desktop's: the thumbnail maker, the gdk-pixbuf loader through
# GdkPixbufLoader and the Qt 5 plug-in through QImageReader, each loading
# an instrumented build of its module, under a memory limit of their own.
# Writes the seed pictures and packs, runs every seed once at full length
# through the fuzzer that takes it, then fuzzes with all of them at once for a
# minute, the picture fuzzer from the working corpus in build/fuzz/corpus,
# the pack fuzzer from build/fuzz/pack-corpus, the encode fuzzer from
# build/fuzz/encode-corpus (its seeds are the pictures and the packs, as
# bytes to encode). Fails on any crash, sanitizer report, leak or
# failed check; the input that caused it is left in build/fuzz/artifacts.
# The artwork fuzzer (PNG and BMP artwork into the encoder's levels) runs
# beside them, from build/fuzz/artwork-corpus, under a limit of its own.
#   bash tools/test-fuzz.sh                     # about a minute
#   bash tools/test-fuzz.sh --long [SECONDS]    # every core, 30 minutes unless told
set -euo pipefail
cd "$(dirname "$0")/.."

long_seconds=0
if [ "${1:-}" = "--long" ]; then long_seconds="${2:-1800}"; fi

# The desktop's fuzzers load the gdk-pixbuf loader and the Qt plug-in; the
# artwork fuzzer reads PNG files through libpng.
bash tools/ensure-packages.sh cmake ninja-build clang libclang-rt-14-dev zlib1g-dev pkg-config \
  libgdk-pixbuf-2.0-dev qtbase5-dev libpng-dev

out="$PWD/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVELLO_NATIVE_PARTS=fuzz \
  >/dev/null
fuzzers=(dravello_fuzzer dravello_pack_fuzzer dravello_encode_fuzzer)
# The desktop's: the thumbnail maker, the gdk-pixbuf loader, the Qt plug-in.
fuzzers+=(dravello_thumbnail_fuzzer dravello_gdk_pixbuf_fuzzer dravello_qt_image_fuzzer)
# The artwork readers (PNG and BMP into the encoder's levels).
fuzzers+=(dravello_artwork_fuzzer)
ninja -C "$out" "${fuzzers[@]}" dravello_fuzz_seeds dravello_pack_fuzz_seeds
ninja -C "$out" dravello_artwork_fuzz_seeds

rm -rf "$out/seeds" "$out/large-seeds" "$out/pack-seeds"
"$out/fuzz/dravello_fuzz_seeds" "$out/seeds" "$out/large-seeds"
"$out/fuzz/dravello_pack_fuzz_seeds" "$out/pack-seeds"
rm -rf "$out/artwork-seeds" "$out/artwork-large-seeds"
"$out/fuzz/dravello_artwork_fuzz_seeds" "$out/artwork-seeds" "$out/artwork-large-seeds"
mkdir -p "$out/corpus" "$out/pack-corpus" "$out/encode-corpus" "$out/artifacts"
mkdir -p "$out/artwork-corpus"

# Each fuzzer's seed folders, the first also its working corpus's seeds, and
# its corpus.
seeds_of() {
  case "$1" in
    dravello_pack_fuzzer) echo pack-seeds ;;
    dravello_encode_fuzzer) echo seeds pack-seeds ;;
    dravello_thumbnail_fuzzer) echo pack-seeds seeds ;;
    dravello_artwork_fuzzer) echo artwork-seeds artwork-large-seeds ;;
    *) echo seeds large-seeds ;;
  esac
}
corpus_of() {
  case "$1" in
    dravello_pack_fuzzer) echo pack-corpus ;;
    dravello_encode_fuzzer) echo encode-corpus ;;
    dravello_thumbnail_fuzzer) echo thumbnail-corpus ;;
    dravello_gdk_pixbuf_fuzzer) echo gdk-pixbuf-corpus ;;
    dravello_qt_image_fuzzer) echo qt-image-corpus ;;
    dravello_artwork_fuzzer) echo artwork-corpus ;;
    *) echo corpus ;;
  esac
}
for name in "${fuzzers[@]}"; do mkdir -p "$out/$(corpus_of "$name")"; done

# The input's temporary file goes to memory where there is some.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
limits=(-rss_limit_mb=2048 -timeout=10 -artifact_prefix="$out/artifacts/")
# Each fuzzer's memory limit beyond the common one. The desktop's front ends
# take no allocation of 128 MiB or more, which no input of 4 KB justifies
# there (a 20-byte picture once took 4 GB, a pack of a few KB 4 GiB). The
# artwork readers take no single block beyond 512 MB: the levels of a
# picture whose rows are missing (a 131 KB download cut short, declaring
# 1-bit 32767 x 32767, among the large seeds) took 1 GB before they were
# counted.
limits_of() {
  case "$1" in
    dravello_thumbnail_fuzzer | dravello_gdk_pixbuf_fuzzer | dravello_qt_image_fuzzer) echo -malloc_limit_mb=128 ;;
    dravello_artwork_fuzzer) echo -malloc_limit_mb=512 ;;
  esac
}

for name in "${fuzzers[@]}"; do
  echo "Seeds through $name, once each:"
  seed_files=()
  for folder in $(seeds_of "$name"); do seed_files+=("$out/$folder"/*); done
  "$out/fuzz/$name" "${limits[@]}" $(limits_of "$name") "${seed_files[@]}" 2>"$out/$name-seeds.log" || {
    tail -n 40 "$out/$name-seeds.log"
    exit 1
  }
  echo "  ${#seed_files[@]} seeds passed"
done

# All at once, each over its own corpus: the minute is shared, not lengthened.
if [ "$long_seconds" -gt 0 ]; then
  workers=$(($(nproc) / ${#fuzzers[@]}))
  [ "$workers" -ge 1 ] || workers=1
  echo "Fuzzing for $long_seconds s, $workers workers each (logs in $out/<fuzzer>-long/fuzz-*.log)"
else
  echo "Fuzzing for 60 s:"
fi
pids=()
for name in "${fuzzers[@]}"; do
  corpus=$(corpus_of "$name")
  seeds=$(seeds_of "$name" | cut -d' ' -f1)
  if [ "$long_seconds" -gt 0 ]; then
    mkdir -p "$out/$name-long"
    (cd "$out/$name-long" && exec "$out/fuzz/$name" "${limits[@]}" $(limits_of "$name") -max_len=4096 -max_total_time="$long_seconds" \
      -print_final_stats=1 -jobs="$workers" -workers="$workers" "$out/$corpus" "$out/$seeds" >"$out/$name.log" 2>&1) &
  else
    "$out/fuzz/$name" "${limits[@]}" $(limits_of "$name") -max_len=4096 -max_total_time=60 -print_final_stats=1 \
      "$out/$corpus" "$out/$seeds" >"$out/$name.log" 2>&1 &
  fi
  pids+=($!)
done
failed=0
for i in "${!fuzzers[@]}"; do
  name="${fuzzers[$i]}"
  if wait "${pids[$i]}"; then
    echo "  $name:"
    if [ "$long_seconds" -gt 0 ]; then
      grep -hE '^#[0-9]+[[:space:]]+DONE' "$out/$name-long"/fuzz-*.log | sed 's/^/    /'
    else
      grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$out/$name.log" | sed 's/^/    /'
    fi
  else
    echo "  $name FAILED:"
    tail -n 60 "$out/$name.log"
    [ "$long_seconds" -gt 0 ] && grep -lE 'ERROR|check failed' "$out/$name-long"/fuzz-*.log | xargs -r tail -n 60
    failed=1
  fi
done
exit "$failed"
