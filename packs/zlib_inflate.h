// zlib streams inflated by zlib itself, its inflate state from zlib's own
// allocator.
#pragma once

#include <stdint.h>

#include "packs/pack_progress.h"

// Inflates the zlib stream into exactly `outSize` bytes of `out`; bytes
// after the stream's end are ignored. kPackOk, kPackBroken (a bad stream,
// output short or long of outSize), kPackOutOfMemory or kPackStopped.
int InflateZlib(const uint8_t* stream, uint64_t streamSize, uint8_t* out, uint64_t outSize,
                PackProgressReport& progress);
