// Each row path the processor runs, against a plain per-pixel definition of
// the three kinds of row, for row lengths around every step width and the
// widest row: the same indices, nothing written past the row, nothing read
// past it (the source rows are exactly sized heap copies).
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "formats/row_conversion.h"
#include "tests/unit/test_support.h"

namespace {

enum RowKind { OneBit, TwoBit, Masked };

const int kWidestRowBytes = 8190;  // a 2-bit row 32760 pixels wide
// Differs from every index a row can hold, 0 to 4, so a stray index written past the row always
// shows.
const uint8_t kGuard = 0xA5;

// Spells out the row bit by bit, leftmost pixel in the highest bits. At 2 bits, byte 0x1B gives 0,
// 1, 2, 3, and with flip 0xFF it gives 3, 2, 1, 0. The flip applies to the values and not to the
// mask.
std::vector<uint8_t> ExpectedRow(RowKind kind, const Bytes& row, const Bytes& mask, uint8_t flip) {
  std::vector<uint8_t> out;
  for (size_t n = 0; n < row.size(); ++n) {
    const int byte = row[n] ^ flip;
    if (kind == OneBit) {
      for (int k = 0; k < 8; ++k) out.push_back(static_cast<uint8_t>((byte >> (7 - k)) & 1));
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      uint8_t level = static_cast<uint8_t>((byte >> (6 - 2 * k)) & 3);
      // One mask byte serves two row bytes, the even one in its high half. For n = 3 and k = 1
      // this is bit 7 - (4 + 1) = 2 of mask[1].
      const int maskBit = 7 - (4 * static_cast<int>(n % 2) + k);
      // A clear mask bit means transparent, and index 4 replaces the level after the flip.
      if (kind == Masked && ((mask[n / 2] >> maskBit) & 1) == 0) level = 4;
      out.push_back(level);
    }
  }
  return out;
}

// Masked rows keep even lengths only, because half a mask byte cannot be passed: a row of 5 bytes
// would need two and a half.
std::vector<int> RowLengths(RowKind kind) {
  std::vector<int> lengths;
  for (int n = 0; n <= 80; ++n) lengths.push_back(n);
  for (int n : {126, 128, 130, 254, 256, 258, kWidestRowBytes}) lengths.push_back(n);
  if (kind == Masked) {
    std::vector<int> even;
    for (int n : lengths) {
      if (n % 2 == 0) even.push_back(n);
    }
    return even;
  }
  return lengths;
}

class RowPathTest : public ::testing::TestWithParam<RowPath> {};

TEST_P(RowPathTest, EveryKindOfRowMatchesThePlainDefinition) {
  const RowPath path = GetParam();
  if (!RowPathSupported(path)) GTEST_SKIP() << RowPathName(path) << " rows: this processor lacks them";
  // The converters are called directly from their table, so the test leaves the path chosen for
  // the rest of the program alone.
  const RowConverters& rows = path == kTableRows  ? kTableRowConverters
                              : path == kSse2Rows ? kSse2RowConverters
                              : path == kAvx2Rows ? kAvx2RowConverters
                                                  : kSimd128RowConverters;
  unsigned seed = 7;
  for (RowKind kind : {OneBit, TwoBit, Masked}) {
    for (int rowBytes : RowLengths(kind)) {
      for (uint8_t flip : {uint8_t(0x00), uint8_t(0xFF)}) {
        const Bytes row = PatternLevels(rowBytes, 1, 256, ++seed);
        // Made for every kind although only masked rows read it; the seed moves on twice per
        // round, so each round has its own patterns.
        const Bytes mask = PatternLevels(rowBytes / 2, 1, 256, ++seed);
        const auto rowCopy = ExactCopy(row, row.size());
        const auto maskCopy = ExactCopy(mask, mask.size());
        const std::vector<uint8_t> expected = ExpectedRow(kind, row, mask, flip);
        // The 64 guard bytes catch a vector store that runs over the end of the row.
        std::vector<uint8_t> out(expected.size() + 64, kGuard);
        if (kind == OneBit) rows.oneBit(rowCopy.get(), rowBytes, flip, out.data());
        if (kind == TwoBit) rows.twoBit(rowCopy.get(), rowBytes, flip, out.data());
        if (kind == Masked) rows.masked(rowCopy.get(), maskCopy.get(), rowBytes, flip, out.data());
        const std::vector<uint8_t> written(out.begin(), out.begin() + expected.size());
        const std::vector<uint8_t> after(out.begin() + expected.size(), out.end());
        ASSERT_EQ(written, expected) << "kind " << kind << ", " << rowBytes << " bytes, flip " << int(flip);
        ASSERT_EQ(after, std::vector<uint8_t>(64, kGuard))
            << "written past a row of " << rowBytes << " bytes";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, RowPathTest,
                         ::testing::Values(kTableRows, kSse2Rows, kAvx2Rows, kSimd128Rows),
                         [](const ::testing::TestParamInfo<RowPath>& info) {
                           // The name becomes part of the test's name, so it must be unique among
                           // the paths and hold only letters, digits and underscores.
                           return std::string(RowPathName(info.param));
                         });

}  // namespace
