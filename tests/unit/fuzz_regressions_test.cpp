// Damaged inputs kept as fixed cases beside the fuzzer. The fuzzer mutates
// inputs of at most 4 KB, so it never builds a picture whose rows are the
// widest there are (a 32760-pixel row alone takes 8190 bytes) and cuts it
// short; these cases do, where the conversion pads a partial row, or a
// partial row of the mask plane, with zeros in its scratch space. Every input
// is an exactly sized copy, so the sanitizer sees any read past its end.
#include "formats/module_records.h"
#include "tests/unit/reference_pictures.h"
#include "tests/unit/test_support.h"

namespace {

class FuzzRegressionTest : public PluginTest {};

struct WidestCut {
  const char* name;
  int depth;
  bool masked;
  int height;
  uint64_t keptData;  // data bytes after the header that are there
};

const uint64_t kWidestTwoBitRow = 32760 / 4;
const uint64_t kWidestMaskRow = 32760 / 8;

TEST_F(FuzzRegressionTest, WidestRowsCutShortConvertWithZerosForTheRest) {
  const WidestCut cuts[] = {
      {"masked, in the middle of the second pixel row", 2, true, 2, kWidestTwoBitRow + 3001},
      {"masked, one byte into the mask plane", 2, true, 2, 2 * kWidestTwoBitRow + 1},
      {"masked, in the middle of the second mask row", 2, true, 2,
       2 * kWidestTwoBitRow + kWidestMaskRow + 999},
      {"masked, all but the last mask byte", 2, true, 2, 2 * kWidestTwoBitRow + 2 * kWidestMaskRow - 1},
      {"1-bit, in the middle of the second row", 1, false, 3, kWidestMaskRow + 2001},
      {"2-bit, all but the last byte", 2, false, 2, 2 * kWidestTwoBitRow - 1},
  };
  for (const WidestCut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const TestPicture picture = PatternPicture(cut.name, Pgd, cut.depth, cut.masked, 32760, cut.height, 51);
    const Bytes whole = PictureFileBytes(picture);
    ASSERT_LT(20 + cut.keptData, whole.size());
    Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(20 + cut.keptData));
    PutLittle(bytes, 4, static_cast<uint32_t>(bytes.size()), 4);  // a file cut short with its size right
    const Bytes expected = ExpectedIndices(picture, true, cut.keptData);

    auto copy = ExactCopy(bytes, bytes.size());
    Delivered fromMemory = GetPictureFromMemory(copy.get(), static_cast<intptr_t>(bytes.size()));
    ASSERT_EQ(fromMemory.result, kResultSuccess);
    EXPECT_TRUE(SamePixels(expected, fromMemory.PixelBytes(expected.size()), picture.width)) << "in memory";
    fromMemory.Free();

    Delivered fromFile = GetPictureFromFile(WriteTempFile("cut.pgd", bytes));
    ASSERT_EQ(fromFile.result, kResultSuccess);
    EXPECT_TRUE(SamePixels(expected, fromFile.PixelBytes(expected.size()), picture.width)) << "as a file";
    fromFile.Free();
  }
}

}  // namespace
