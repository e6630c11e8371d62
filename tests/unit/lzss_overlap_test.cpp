// The LZSS decoder copies whole references, several bytes a step, also when a
// reference overlaps the bytes it makes: against the plain item-by-item model
// of the pack fuzzer, for every distance up to past the widest step and every
// length, far from the end of the output and close to it, never writing past
// the output's end.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/pack_model.h"
#include "packs/lzss_decode.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// An LZSS stream written item by item: flag bytes in front of each group of
// eight, 1 for a literal.
class LzssStream {
 public:
  void Literal(uint8_t byte) {
    Item();
    bytes_[flags_] |= static_cast<uint8_t>(0x80 >> (items_ - 1));
    bytes_.push_back(byte);
    ++made_;
  }
  void Reference(int distance, int length) {
    Item();
    bytes_.push_back(static_cast<uint8_t>((length - 3) << 4 | distance >> 8));
    bytes_.push_back(static_cast<uint8_t>(distance));
    made_ += static_cast<uint64_t>(length);
  }
  Bytes Ended() {
    Item();
    bytes_.push_back(0);
    bytes_.push_back(0);
    return bytes_;
  }
  uint64_t made() const { return made_; }

 private:
  void Item() {
    if (items_ == 8 || bytes_.empty()) {
      flags_ = bytes_.size();
      bytes_.push_back(0);
      items_ = 0;
    }
    ++items_;
  }
  Bytes bytes_;
  size_t flags_ = 0;
  int items_ = 0;
  uint64_t made_ = 0;
};

// Literals that repeat nowhere, so that a reference shows where it read.
void Literals(LzssStream& stream, int count, uint32_t& seed) {
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    stream.Literal(static_cast<uint8_t>(seed >> 16));
  }
}

// Decodes into a block of exactly the declared size, guarded on both sides.
Bytes Decoded(const Bytes& stream, uint64_t size, int* result) {
  const size_t guard = 64;
  Bytes block(guard + size + guard, 0xA5);
  PackProgressReport progress = StartProgress(nullptr, nullptr, size);
  *result = DecodeLzss(stream.data(), stream.size(), block.data() + guard, size, progress);
  for (size_t i = 0; i < guard; ++i) {
    EXPECT_EQ(block[i], 0xA5) << "written before the output";
    EXPECT_EQ(block[guard + size + i], 0xA5) << "written past the output";
  }
  return Bytes(block.begin() + guard, block.begin() + guard + static_cast<ptrdiff_t>(size));
}

void ExpectAsModelled(const Bytes& stream, uint64_t size) {
  Bytes model;
  ASSERT_TRUE(ModelLzss(stream.data(), stream.size(), size, &model));
  int result = 0;
  const Bytes decoded = Decoded(stream, size, &result);
  ASSERT_EQ(result, kPackOk);
  EXPECT_TRUE(decoded == model) << "differs from the model";
}

const int kLongestDistance = 40;  // past the 24 bytes a step writes

// Each reference between fresh literals, with room after it to spare.
TEST(LzssOverlap, EveryDistanceAndLengthFarFromTheEnd) {
  LzssStream stream;
  uint32_t seed = 1;
  Literals(stream, kLongestDistance, seed);
  for (int distance = 1; distance <= kLongestDistance; ++distance)
    for (int length = 3; length <= 18; ++length) {
      stream.Reference(distance, length);
      Literals(stream, distance % 5, seed);  // references in every place of a group
    }
  Literals(stream, 400, seed);
  ExpectAsModelled(stream.Ended(), stream.made());
}

// A run of references, each reading what the one before it made.
TEST(LzssOverlap, ReferencesBuiltOnReferences) {
  for (int distance = 1; distance <= kLongestDistance; ++distance) {
    LzssStream stream;
    uint32_t seed = static_cast<uint32_t>(distance);
    Literals(stream, distance, seed);
    for (int i = 0; i < 40; ++i) stream.Reference(distance, 3 + (i * 7 + distance) % 16);
    ExpectAsModelled(stream.Ended(), stream.made());
  }
}

// The output ends with the reference: the last bytes are copied exactly.
TEST(LzssOverlap, EveryDistanceAndLengthAtTheEnd) {
  for (int distance = 1; distance <= kLongestDistance; ++distance)
    for (int length = 3; length <= 18; ++length) {
      for (int after = 0; after < 3; ++after) {
        LzssStream stream;
        uint32_t seed = static_cast<uint32_t>(distance * 31 + length);
        Literals(stream, distance + 150, seed);
        stream.Reference(distance, length);
        Literals(stream, after, seed);
        ExpectAsModelled(stream.Ended(), stream.made());
      }
    }
}

// Groups of the longest references whose copies reach furthest past the
// reference, beginning at every distance from the end around the room such
// a group needs.
TEST(LzssOverlap, LongReferencesNearTheEnd) {
  for (int distance : {1, 5, 8, 20})
    for (int left = 7 * 18 + 3; left <= 7 * 18 + 3 + 48; ++left) {
      LzssStream stream;
      uint32_t seed = static_cast<uint32_t>(left);
      Literals(stream, 64, seed);  // whole groups: the references start one
      for (int i = 0; i < 7; ++i) stream.Reference(distance, 18);
      stream.Reference(distance, 3);
      Literals(stream, left - (7 * 18 + 3), seed);
      ExpectAsModelled(stream.Ended(), stream.made());
    }
}

}  // namespace
