// Pictures large enough to cross many table entries, rows and mask bytes,
// converted by the real plug-in from a file and from memory and compared
// pixel by pixel with what the levels call for.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/wine/expected_dib.h"
#include "tests/wine/guarded_memory.h"
#include "tests/wine/plugin_fixture.h"

namespace {

const int kWidth = 1000;
const int kHeight = 600;

class LargePictures : public PluginTest {
 protected:
  // Both inputs, both settings of the inversion: the pixels, and one progress
  // call for every row (none for a sprite).
  void Check(const std::string& name, const Bytes& file, int width, int height, const Bytes& expectedOff,
             const Bytes& expectedOn, bool reportsRows) {
    for (bool invert : {false, true}) {
      SCOPED_TRACE(name + (invert ? ", inverted" : ""));
      ASSERT_TRUE(Load(kLevelsSprites | (invert ? kLevelsInvert : 0)));
      const Bytes& expected = invert ? expectedOn : expectedOff;
      std::string path = Write(name, file);
      DibCopy fromFile;
      ProgressLog log;
      ASSERT_EQ(PictureFromFile(path, &fromFile, &log), 0);
      EXPECT_EQ(FirstDifference(expected, fromFile.pixels, width, height), "") << "from the file";
      ASSERT_EQ(log.calls.size(), reportsRows ? static_cast<size_t>(height) : 0u);
      for (size_t r = 0; r < log.calls.size(); ++r) {
        ASSERT_EQ(log.calls[r].num, static_cast<int>(r));
        ASSERT_EQ(log.calls[r].denom, height - 1);
      }
      if (!reportsRows) continue;  // sprites are known only from a file
      GuardedBytes guarded = PlaceBeforeGuardPage(file);
      ASSERT_NE(guarded.base, nullptr);
      DibCopy fromMemory;
      ASSERT_EQ(Picture(reinterpret_cast<const char*>(guarded.data), static_cast<intptr_t>(file.size()), 1,
                        &fromMemory, nullptr),
                0);
      ReleaseGuardedBytes(&guarded);
      EXPECT_EQ(FirstDifference(expected, fromMemory.pixels, width, height), "") << "from memory";
      EXPECT_EQ(fromMemory.info, fromFile.info);
    }
  }
};

TEST_F(LargePictures, TwoBit) {
  Bytes levels = PatternLevels(kWidth, kHeight, 4, 11);
  Check("two.pgd", BuildPgd2(kWidth, kHeight, levels), kWidth, kHeight,
        ExpectedIndices(kWidth, kHeight, levels, false), ExpectedIndices(kWidth, kHeight, levels, true),
        true);
}

TEST_F(LargePictures, MaskedTwoBit) {
  Bytes levels = PatternLevels(kWidth, kHeight, 4, 12);
  Bytes shown = PatternLevels(kWidth, kHeight, 2, 13);
  Check("masked.pgd", BuildPgd2(kWidth, kHeight, levels, &shown), kWidth, kHeight,
        ExpectedIndices(kWidth, kHeight, levels, false, 4, &shown),
        ExpectedIndices(kWidth, kHeight, levels, true, 4, &shown), true);
}

TEST_F(LargePictures, OneBit) {
  Bytes bits = PatternLevels(kWidth, kHeight, 2, 14);
  Check("one.pgd", BuildPgd1(kWidth, kHeight, bits), kWidth, kHeight,
        ExpectedIndices(kWidth, kHeight, bits, false, 2), ExpectedIndices(kWidth, kHeight, bits, true, 2),
        true);
}

TEST_F(LargePictures, WideSprite) {
  const int width = 8000;
  Bytes levels = PatternLevels(width, 8, 4, 15);
  Bytes transparent = PatternLevels(width, 8, 2, 16);
  Check("wide.psp", BuildSprite(width, levels, transparent), width, 8,
        ExpectedSpriteIndices(width, levels, transparent, false),
        ExpectedSpriteIndices(width, levels, transparent, true), false);
}

// The widest picture a header can declare, masked, from memory that ends in
// the middle of its pixel data: every row is as long as a row can be, and the
// missing bytes (the whole mask plane among them) count as zero.
TEST_F(LargePictures, WidestRowsCutShortInMemory) {
  const int width = 32760, height = 3;
  Bytes levels = PatternLevels(width, height, 4, 17);
  Bytes shown = PatternLevels(width, height, 2, 18);
  Bytes whole = BuildPgd2(width, height, levels, &shown);
  const size_t rowBytes = width / 4;
  const size_t kept = rowBytes + rowBytes / 2;  // one and a half rows of pixel data
  Bytes cut(whole.begin(), whole.begin() + 20 + kept);
  Bytes keptLevels = levels;
  for (size_t i = kept * 4; i < keptLevels.size(); ++i) keptLevels[i] = 0;
  Bytes noneShown(levels.size(), 0);
  ASSERT_TRUE(Load(kLevelsInvert));
  GuardedBytes guarded = PlaceBeforeGuardPage(cut);
  ASSERT_NE(guarded.base, nullptr);
  DibCopy copy;
  ASSERT_EQ(Picture(reinterpret_cast<const char*>(guarded.data), static_cast<intptr_t>(cut.size()), 1, &copy,
                    nullptr),
            0);
  ReleaseGuardedBytes(&guarded);
  EXPECT_EQ(FirstDifference(ExpectedIndices(width, height, keptLevels, true, 4, &noneShown), copy.pixels,
                            width, height),
            "");
}

}  // namespace
