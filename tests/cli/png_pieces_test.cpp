// The PNG writer compresses the rows in pieces, each on its own, and joins
// them into one stream: whatever the pieces and however they run, the file
// must read back as the picture, and be the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/parallel_jobs.h"
#include "png/png_file.h"
#include "tests/cli/cli_test_folder.h"

namespace {

const PictureColour kPalette[5] = {
    {255, 255, 255, 255}, {170, 170, 170, 255}, {85, 85, 85, 255}, {0, 0, 0, 255}, {0, 255, 0, 255}};

// Bands of noise, of one index and of short repeats, so that the
// compressor makes stored, fixed and dynamic blocks and the pieces end at
// every bit of a byte.
std::vector<uint8_t> MixedIndices(int width, int height, int usedEntries) {
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int band = (y / 7) % 3;
      const int value = band == 0 ? static_cast<int>(seed >> 16) : band == 1 ? 1 : (x / 3 + y) % 7;
      indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(value % usedEntries);
    }
  return indices;
}

PalettePicture PictureOf(const std::vector<uint8_t>& indices, int width, int height, int usedEntries) {
  return PalettePicture{width, height, usedEntries, kPalette, indices.data(), uint64_t(width), kRowsTopDown};
}

void RunBackwards(void (*job)(void* context, int index), void* context, int count) {
  for (int i = count - 1; i >= 0; --i) job(context, i);
}

struct PieceCase {
  const char* label;
  int usedEntries;  // 2, 4, 5: 1-, 2- and 4-bit rows
  int level;
  uint64_t pieceBytes;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.label; }

class PngPieces : public CliFolderTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PngPieces, ReadBackAsThePicture) {
  const PieceCase& c = GetParam();
  const int width = 333, height = 197;  // rows that end mid-byte
  const std::vector<uint8_t> indices = MixedIndices(width, height, c.usedEntries);
  std::vector<uint8_t> png;
  std::string reason;
  ASSERT_TRUE(EncodePngWith(PictureOf(indices, width, height, c.usedEntries), false, {c.level, c.pieceBytes},
                            &png, &reason, RunJobsOnCores))
      << reason;
  Put("pieces.png", png);
  const WrittenImage image = ReadPng(Path("pieces.png"));
  ASSERT_TRUE(image.readable) << image.problem;
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.bitDepth, PngBitDepth(c.usedEntries));
  EXPECT_EQ(image.palette.size(), static_cast<size_t>(c.usedEntries));
  EXPECT_EQ(image.indices, indices);
}

INSTANTIATE_TEST_SUITE_P(Compressions, PngPieces,
                         ::testing::Values(PieceCase{"OnePieceSlowest", 5, 12, 0},
                                           PieceCase{"OnePieceFastest", 4, 1, 0},
                                           PieceCase{"ManyPiecesTwoBit", 4, 10, 700},
                                           PieceCase{"ManyPiecesOneBit", 2, 12, 300},
                                           PieceCase{"ManyPiecesFourBit", 5, 6, 1000},
                                           PieceCase{"PiecesLargerThanTheRows", 5, 10, 1u << 20}),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.label; });

TEST(PngPieceOrder, GivesTheSameBytesHoweverThePiecesRun) {
  const int width = 640, height = 400;
  const std::vector<uint8_t> indices = MixedIndices(width, height, 5);
  const PalettePicture picture = PictureOf(indices, width, height, 5);
  const PngCompression pieces = {10, 4000};
  std::vector<uint8_t> inTurn, backwards, onCores;
  std::string reason;
  ASSERT_TRUE(EncodePngWith(picture, true, pieces, &inTurn, &reason)) << reason;
  ASSERT_TRUE(EncodePngWith(picture, true, pieces, &backwards, &reason, RunBackwards)) << reason;
  ASSERT_TRUE(EncodePngWith(picture, true, pieces, &onCores, &reason, RunJobsOnCores)) << reason;
  EXPECT_EQ(backwards, inTurn);
  EXPECT_EQ(onCores, inTurn);
}

// The converter's own choice for a picture large enough to go in pieces.
TEST_F(CliFolderTest, LargePictureInPiecesReadsBack) {
  const Sample sample = LargeMaskedPgdSample();
  ASSERT_GT(PngCompressionForSize(static_cast<uint64_t>(sample.width) * sample.height / 2).pieceBytes, 0u);
  Put(sample);
  const CliRun run = Run({"convert", sample.fileName, "-o", "large.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const WrittenImage image = ReadPng(Path("large.png"));
  ASSERT_TRUE(image.readable) << image.problem;
  EXPECT_TRUE(image.indices == ExpectedIndices(sample, true)) << "the pixels differ";
}

}  // namespace
