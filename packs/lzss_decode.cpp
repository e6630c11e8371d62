#include "packs/lzss_decode.h"

#include <string.h>

namespace {

// A whole group takes at most 17 stream bytes. Its references start at most
// 7 x 18 bytes into the group's output, and each writes 24 bytes, past its
// own length: the room a group needs far from the end.
const uint64_t kLongestGroupIn = 17;
const uint64_t kWidestCopy = 24;
const uint64_t kGroupRoom = 7 * 18 + kWidestCopy;

inline void CopyEight(uint8_t* to, const uint8_t* from) { memcpy(to, from, 8); }

// Where the pattern of a reference closer than eight bytes goes on: for a
// distance d, 4 % d and 8 % d, so that reading from there continues the
// bytes of period d already written.
const uint8_t kFourOn[8] = {0, 0, 0, 1, 0, 4, 4, 4};
const uint8_t kEightOn[8] = {0, 0, 0, 2, 0, 3, 2, 1};

// Copies a reference of up to 18 bytes from `distance` back, in eight-byte
// steps, writing 24 bytes (those past the reference's length are made again
// by what follows). Each step reads only bytes written before it: from eight
// bytes back on, the source runs ahead of the output by whole steps; closer
// than that, the first four bytes go one by one and each step after them
// reads the pattern where it repeats at least eight bytes back.
inline void CopyWholeReference(uint8_t* to, uint64_t distance) {
  const uint8_t* from = to - distance;
  if (distance >= 8) {
    CopyEight(to, from);
    CopyEight(to + 8, from + 8);
    CopyEight(to + 16, from + 16);
    return;
  }
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
  to[3] = from[3];
  memcpy(to + 4, from + kFourOn[distance], 4);
  from += kEightOn[distance];
  CopyEight(to + 8, from);
  CopyEight(to + 16, from + 8);
}

// Copies exactly `length` bytes from `distance` back, near the end of the
// output; byte by byte where the copy overlaps the bytes it makes.
inline void CopyReferenceExactly(uint8_t* to, uint64_t distance, uint64_t length) {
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
    const bool roomy = streamSize - in >= kLongestGroupIn && outSize - done >= kGroupRoom;
    if (roomy && flags == 0xFF) {  // eight literals
      CopyEight(out + done, stream + in);
      in += 8;
      done += 8;
      if (!ReportProgress(progress, done)) return kPackStopped;
      continue;
    }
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
      if (roomy) {
        CopyWholeReference(out + done, distance);
      } else {
        CopyReferenceExactly(out + done, distance, length);
      }
      done += length;
    }
    if (!ReportProgress(progress, done)) return kPackStopped;
  }
}
