#include "packs/lzss_decode.h"

#include <string.h>

namespace {

// A whole group takes at most 17 stream bytes and makes at most 8 x 18.
const uint64_t kLongestGroupIn = 17;
const uint64_t kLongestGroupOut = 8 * 18;

// Copies a reference of `length` bytes from `distance` back. Byte by byte
// where the copy overlaps the bytes it makes; otherwise in one go.
inline void CopyBack(uint8_t* to, uint64_t distance, uint64_t length) {
  const uint8_t* from = to - distance;
  if (distance >= length) {
    memcpy(to, from, static_cast<size_t>(length));
  } else {
    for (uint64_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

}  // namespace

int DecodeLzss(const uint8_t* stream, uint64_t streamSize, uint8_t* out, uint64_t outSize,
               PackProgressReport& progress) {
  uint64_t in = 0, done = 0;
  for (;;) {
    if (in >= streamSize) return kPackBroken;  // no end marker
    const uint8_t flags = stream[in++];
    // Far from both ends only the references need checking.
    const bool roomy = streamSize - in >= kLongestGroupIn && outSize - done >= kLongestGroupOut;
    for (int bit = 7; bit >= 0; --bit) {
      if ((flags >> bit & 1) != 0) {
        if (!roomy && (in >= streamSize || done >= outSize)) return kPackBroken;
        out[done++] = stream[in++];
        continue;
      }
      if (!roomy && streamSize - in < 2) return kPackBroken;
      const uint8_t b0 = stream[in], b1 = stream[in + 1];
      in += 2;
      if (b0 == 0 && b1 == 0) return done == outSize ? kPackOk : kPackBroken;
      const uint64_t length = (b0 >> 4) + 3u;
      const uint64_t distance = uint64_t(b0 & 0x0F) << 8 | b1;
      if (distance == 0 || distance > done || (!roomy && length > outSize - done)) return kPackBroken;
      if (roomy && distance >= 18) {
        // Far enough back not to overlap and with room after: a copy of
        // the longest length, the bytes past `length` made again later.
        memcpy(out + done, out + done - distance, 18);
      } else {
        CopyBack(out + done, distance, length);
      }
      done += length;
    }
    if (!ReportProgress(progress, done)) return kPackStopped;
  }
}
