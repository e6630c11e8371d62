// Whole pixel blocks of pictures of every kind and many sizes, from a file
// and from memory, against the per-pixel reference.
#include <string>
#include <tuple>
#include <vector>

#include "formats/module_records.h"
#include "host/plugin_api.h"
#include "settings/plugin_settings.h"
#include "tests/unit/reference_pictures.h"
#include "tests/unit/test_support.h"

namespace {

// Converts a fixed list of pictures and compares every output pixel with the indices that
// ExpectedIndices computes on its own. Pictures supplies the list, Cases crosses it with the
// inversion setting and the input route, and GoogleTest runs the one test body per combination.
// The body sets the global settings before converting, since they decide both what is recognised
// and how levels come out.
std::vector<TestPicture> Pictures() {
  return {
      PatternPicture("masked_2bit_1000x300", Pgd, 2, true, 1000, 300, 1),
      PatternPicture("plain_2bit_1000x300", Pgd, 2, false, 1000, 300, 2),
      PatternPicture("onebit_1000x300", Pgd, 1, false, 1000, 300, 3),
      PatternPicture("masked_2bit_8x1", Pgd, 2, true, 8, 1, 4),
      PatternPicture("masked_2bit_24x5", Pgd, 2, true, 24, 5, 5),
      PatternPicture("plain_2bit_16x1", Pgd, 2, false, 16, 1, 6),
      PatternPicture("onebit_8x3", Pgd, 1, false, 8, 3, 7),
      PatternPicture("onebit_40x7", Pgd, 1, false, 40, 7, 8),
      PatternPicture("masked_2bit_widest_32760x2", Pgd, 2, true, 32760, 2, 9),
      PatternPicture("onebit_widest_32760x3", Pgd, 1, false, 32760, 3, 10),
      PatternPicture("masked_2bit_tall_8x4000", Pgd, 2, true, 8, 4000, 11),
      PatternPicture("icon", Icon, 2, false, 32, 32, 12),
      PatternPicture("sprite_1_block", Sprite, 2, false, 8, 8, 13),
      PatternPicture("sprite_3_blocks", Sprite, 2, false, 24, 8, 14),
      PatternPicture("sprite_4095_blocks", Sprite, 2, false, 32760, 8, 15),
  };
}

enum Input { FromFile, FromMemory };

// The test body and the name generator both read these elements by position, so a change of order
// must be made in both.
typedef std::tuple<TestPicture, bool, Input> ConversionCase;

// Eleven PGD pictures give four cases apiece, and the icon and three sprites two apiece: 44 + 8 =
// 52.
std::vector<ConversionCase> Cases() {
  std::vector<ConversionCase> cases;
  for (const TestPicture& picture : Pictures()) {
    for (bool invert : {true, false}) {
      // The tuple holds its own copy of the picture, because the list ends with the loop.
      cases.emplace_back(picture, invert, FromFile);
      // Icons and sprites are known only by a file's size.
      if (picture.kind == Pgd) cases.emplace_back(picture, invert, FromMemory);
    }
  }
  return cases;
}

class ConversionTest : public PluginTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, MatchesTheReferenceEverywhere) {
  const TestPicture& picture = std::get<0>(GetParam());
  const bool invert = std::get<1>(GetParam());
  const Input input = std::get<2>(GetParam());
  PluginSettings.invertLevels = invert;
  // Each headerless kind is switched on only for its own pictures, so a PGD file can be recognised
  // by its header alone.
  PluginSettings.iconSupport = picture.kind == Icon;
  PluginSettings.spriteSupport = picture.kind == Sprite;
  const Bytes file = PictureFileBytes(picture);
  Delivered delivered;
  if (input == FromFile) {
    delivered = GetPictureFromFile(WriteTempFile(picture.name, file), RecordProgress, 0);
  } else {
    // This copy is released at the end of the branch, before the pixels are compared, so the
    // result must not point into the input.
    auto copy = ExactCopy(file, file.size());
    delivered = GetPictureFromMemory(copy.get(), static_cast<intptr_t>(file.size()), RecordProgress, 0);
  }
  ASSERT_EQ(delivered.result, kResultSuccess);
  const Bytes expected = ExpectedIndices(picture, invert);
  EXPECT_TRUE(SamePixels(expected, delivered.PixelBytes(expected.size()), picture.width));
  delivered.Free();
  // One report per row, so 1000 x 300 gives 300 calls, while sprites give none.
  EXPECT_EQ(progressCalls.size(), picture.kind == Sprite ? 0u : static_cast<size_t>(picture.height));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ConversionTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores, which binds the picture names too. An example is
                           // icon_inverted_file.
                           return std::get<0>(info.param).name +
                                  (std::get<1>(info.param) ? "_inverted" : "_plain") +
                                  (std::get<2>(info.param) == FromFile ? "_file" : "_memory");
                         });

}  // namespace
