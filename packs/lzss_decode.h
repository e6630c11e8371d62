// The packer's LZSS: groups of a flag byte and up to 8 items, flag bits from
// bit 7 down, 1 a literal byte, 0 a reference b0 b1 of (b0 >> 4) + 3 bytes
// from ((b0 & 15) << 8 | b1) bytes back. The reference 00 00 ends the stream.
#pragma once

#include <stdint.h>

#include "packs/pack_progress.h"

// Decodes `stream` into exactly `outSize` bytes of `out`. kPackOk, kPackBroken
// (a reference before the start, output short or long of outSize, no end
// marker) or kPackStopped.
int DecodeLzss(const uint8_t* stream, uint64_t streamSize, uint8_t* out, uint64_t outSize,
               PackProgressReport& progress);
