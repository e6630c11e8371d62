// Bytes of a host's IStream, read from the stream's first byte whatever its
// position.
#pragma once

#include <objidl.h>
#include <stdint.h>

// The stream's size in bytes (its position is left at the end).
HRESULT StreamSize(IStream* stream, uint64_t* size);

// Reads up to `count` bytes from `offset` on into `destination`; *got tells
// how many arrived before the stream ended.
HRESULT ReadStreamAt(IStream* stream, uint64_t offset, void* destination, uint64_t count, uint64_t* got);

// The same from the stream's first byte.
inline HRESULT ReadStreamStart(IStream* stream, void* destination, uint64_t count, uint64_t* got) {
  return ReadStreamAt(stream, 0, destination, count, got);
}

// The stream's position, kept on construction and put back on destruction,
// for calls that must leave the stream where they found it.
class StreamPositionKeeper {
 public:
  explicit StreamPositionKeeper(IStream* stream);
  ~StreamPositionKeeper();
  StreamPositionKeeper(const StreamPositionKeeper&) = delete;
  StreamPositionKeeper& operator=(const StreamPositionKeeper&) = delete;

 private:
  IStream* stream_;
  ULARGE_INTEGER position_;
  bool known_;
};
