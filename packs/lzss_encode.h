// The packer's LZSS (see lzss_decode.h for the stream), written with the
// fewest bytes the format allows: an optimal parse over every position's
// longest match.
#pragma once

#include <stdint.h>

// The most bytes EncodeLzss can write for `size` input bytes: every byte a
// literal, a flag byte per eight items and the end marker.
uint64_t LzssEncodedBound(uint64_t size);

// Encodes `data` into `out` (`outCapacity` bytes, at least
// LzssEncodedBound(size)); *outSize is the stream's length, end marker
// included. Its working memory (about 11 bytes an input byte) comes from
// the C library (working_memory.h). kPackOk, kPackOutOfMemory, or
// kPackBroken when `out` is too small.
int EncodeLzss(const uint8_t* data, uint64_t size, uint8_t* out, uint64_t outCapacity, uint64_t* outSize);
