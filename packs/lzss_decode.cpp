#include "packs/lzss_decode.h"

int DecodeLzss(const uint8_t* stream, uint64_t streamSize, uint8_t* out, uint64_t outSize,
               PackProgressReport& progress) {
  uint64_t in = 0, done = 0;
  for (;;) {
    if (in >= streamSize) return kPackBroken;  // no end marker
    const uint8_t flags = stream[in++];
    for (int bit = 7; bit >= 0; --bit) {
      if ((flags >> bit & 1) != 0) {
        if (in >= streamSize || done >= outSize) return kPackBroken;
        out[done++] = stream[in++];
        continue;
      }
      if (streamSize - in < 2) return kPackBroken;
      const uint8_t b0 = stream[in], b1 = stream[in + 1];
      in += 2;
      if (b0 == 0 && b1 == 0) return done == outSize ? kPackOk : kPackBroken;
      const uint64_t length = (b0 >> 4) + 3u;
      const uint64_t distance = uint64_t(b0 & 0x0F) << 8 | b1;
      if (distance == 0 || distance > done || length > outSize - done) return kPackBroken;
      // Byte by byte: a copy may overlap the bytes it makes.
      const uint8_t* from = out + done - distance;
      uint8_t* to = out + done;
      for (uint64_t i = 0; i < length; ++i) to[i] = from[i];
      done += length;
    }
    if (!ReportProgress(progress, done)) return kPackStopped;
  }
}
