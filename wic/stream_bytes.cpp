/*
 * Measures a COM stream and reads from it at a given offset. Both functions move the stream's
 * position, so a StreamPositionKeeper made before them notes where it stood and goes back there
 * when it leaves scope.
 */
#include "wic/stream_bytes.h"

#include <windows.h>

namespace {

const ULONG kLargestRead = 1u << 30;

}  // namespace

HRESULT StreamSize(IStream* stream, uint64_t* size) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULARGE_INTEGER end;
  end.QuadPart = 0;
  const HRESULT result = stream->Seek(zero, STREAM_SEEK_END, &end);
  if (FAILED(result)) return result;
  *size = end.QuadPart;
  return S_OK;
}

// S_OK with *got below count means that the stream ended early; after a failed read *got still
// tells how many bytes came before it.
HRESULT ReadStreamAt(IStream* stream, uint64_t offset, void* destination, uint64_t count, uint64_t* got) {
  *got = 0;
  LARGE_INTEGER start;
  start.QuadPart = static_cast<LONGLONG>(offset);
  HRESULT result = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (FAILED(result)) return result;
  uint8_t* next = static_cast<uint8_t*>(destination);
  while (*got < count) {
    const uint64_t left = count - *got;
    // Read takes a 32-bit count, so 2.5 GiB goes as two reads of 1 GiB and one of half that.
    const ULONG asked = left < kLargestRead ? static_cast<ULONG>(left) : kLargestRead;
    ULONG read = 0;
    result = stream->Read(next, asked, &read);
    if (FAILED(result)) return result;
    if (read > asked) return E_UNEXPECTED;
    *got += read;
    next += read;
    // A stream says it has ended with a short read (S_FALSE or not).
    if (read < asked) break;
  }
  return S_OK;
}

StreamPositionKeeper::StreamPositionKeeper(IStream* stream) : stream_(stream), known_(false) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  position_.QuadPart = 0;
  known_ = SUCCEEDED(stream_->Seek(zero, STREAM_SEEK_CUR, &position_));
}

StreamPositionKeeper::~StreamPositionKeeper() {
  // Without a known position, position_ is no place to return to.
  if (!known_) return;
  LARGE_INTEGER back;
  back.QuadPart = static_cast<LONGLONG>(position_.QuadPart);
  stream_->Seek(back, STREAM_SEEK_SET, nullptr);
}
