#include "packs/zlib_inflate.h"

#include <string.h>
#include <zlib.h>

namespace {

// zlib counts in uInt; larger inputs and outputs go through in parts.
const uint64_t kMostAtOnce = 1u << 30;

uInt Part(uint64_t remaining, uint64_t most) {
  return static_cast<uInt>(remaining < most ? remaining : most);
}

}  // namespace

int InflateZlib(const uint8_t* stream, uint64_t streamSize, uint8_t* out, uint64_t outSize,
                PackProgressReport& progress) {
  z_stream z;
  memset(&z, 0, sizeof z);
  int result = inflateInit(&z);
  if (result != Z_OK) return result == Z_MEM_ERROR ? kPackOutOfMemory : kPackBroken;

  uint64_t in = 0, done = 0;
  uint8_t extra = 0;  // room for one byte past outSize, to tell a long stream
  int answer = kPackBroken;
  for (;;) {
    if (z.avail_in == 0 && in < streamSize) {
      z.next_in = const_cast<Bytef*>(stream + in);
      z.avail_in = Part(streamSize - in, kMostAtOnce);
      in += z.avail_in;
    }
    const bool full = done == outSize;
    z.next_out = full ? &extra : out + done;
    z.avail_out = full ? 1 : Part(outSize - done, kPackProgressStep);
    const uInt room = z.avail_out;
    result = inflate(&z, Z_NO_FLUSH);
    const uInt made = room - z.avail_out;
    if (full && made != 0) break;  // more output than declared
    done += full ? 0 : made;
    if (result == Z_STREAM_END) {
      answer = done == outSize ? kPackOk : kPackBroken;
      break;
    }
    if (result == Z_MEM_ERROR) {
      answer = kPackOutOfMemory;
      break;
    }
    // Anything else, Z_BUF_ERROR with all input gone included, is a bad or
    // short stream.
    if (result != Z_OK) break;
    if (!ReportProgress(progress, done)) {
      answer = kPackStopped;
      break;
    }
  }
  inflateEnd(&z);
  return answer;
}
