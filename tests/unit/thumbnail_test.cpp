// Thumbnails of pictures and packs: the size chosen for each picture and
// side, the pixels against a plain per-pixel reference (the palette colours
// of the reference indices, each repeated into a block or averaged over
// one), the first picture of a pack, and refusals of damaged and hostile
// inputs with nothing left allocated.
#include "thumbnail_maker/thumbnail.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform_testing.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/unit/reference_pictures.h"
#include "tests/unit/test_support.h"

namespace {

using ThumbnailTest = PluginTest;

// Holds its own copy of the pixels, so a result can still be compared after its thumbnail has been
// freed. `pixels` stays empty unless `result` is kThumbnailOk.
struct Made {
  int result;
  int width;
  int height;
  Bytes pixels;
};

Made MakeFrom(const PackSource& source, const char* name, int side, PixelByteOrder order = kPixelsRgba) {
  Thumbnail thumbnail;
  // A braced list is evaluated from left to right, so MakeThumbnail has filled in `thumbnail`
  // before its width and height are read. As ordinary function arguments, the three would have no
  // fixed order.
  Made made = {MakeThumbnail(source, name, side, order, &thumbnail), thumbnail.width, thumbnail.height, {}};
  if (made.result == kThumbnailOk) {
    // Rows follow each other without padding, four bytes a pixel. The cast makes the product a
    // size_t before the height is multiplied in.
    made.pixels.assign(thumbnail.pixels,
                       thumbnail.pixels + 4 * static_cast<size_t>(thumbnail.width) * thumbnail.height);
    FreeThumbnail(&thumbnail);
  }
  // Holds on both paths: a refused call must hand out no pixels, and FreeThumbnail must clear the
  // pointer. It is an EXPECT because an ASSERT returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_EQ(thumbnail.pixels, nullptr);
  return made;
}

// Callers may pass a temporary as `bytes`: it lives until the call ends, and Made keeps copies
// only.
Made Make(const Bytes& bytes, const char* name, int side, PixelByteOrder order = kPixelsRgba) {
  return MakeFrom(MemoryPackSource(bytes.data(), bytes.size()), name, side, order);
}

// The colour the converter's default palette gives an index, as R, G, B, A.
Bytes ReferenceColour(const TestPicture& picture, uint8_t index) {
  // The green under alpha 0 matters: the sharp test compares all four bytes, so the hidden colour
  // of a transparent pixel must come out too.
  if (index == kTransparentIndex) return {0, 255, 0, 0};
  // At depth 1 the indices 0 and 1 are black and white; otherwise 0 to 3 give 0, 85, 170 and 255.
  uint8_t grey = picture.depth == 1 ? (index == 1 ? 255 : 0) : static_cast<uint8_t>(85 * index);
  return {grey, grey, grey, 255};
}

// The picture at its own size, rows from the top, R, G, B, A.
Bytes ReferenceColours(const TestPicture& picture) {
  const Bytes indices = ExpectedIndices(picture, true);  // bottom row first
  Bytes out;
  // Counts down because the indices start with the bottom row: for a picture 88 high, the first
  // row written is row 87 of the indices.
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      const Bytes colour = ReferenceColour(picture, indices[static_cast<size_t>(y) * picture.width + x]);
      out.insert(out.end(), colour.begin(), colour.end());
    }
  }
  return out;
}

struct SharpCase {
  TestPicture picture;
  const char* name;
  int side;
  // Width and height are written out by hand for each case, not computed, so that the test does
  // not repeat the arithmetic it checks.
  int width;  // of the thumbnail
  int height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SharpCase. It makes a failing case show its picture and side rather than raw bytes.
void PrintTo(const SharpCase& c, std::ostream* out) { *out << c.picture.name << " in " << c.side; }

// Inherits the set-up and the leftover checks of PluginTest by way of ThumbnailTest, and adds only
// the parameter.
class SharpThumbnailTest : public ThumbnailTest, public ::testing::WithParamInterface<SharpCase> {};

// Pictures that fit are enlarged by whole factors: every thumbnail pixel is
// exactly its source pixel's colour.
TEST_P(SharpThumbnailTest, EnlargesByWholeFactors) {
  const SharpCase& c = GetParam();
  const Made made = Make(PictureFileBytes(c.picture), c.name, c.side);
  ASSERT_EQ(made.result, kThumbnailOk);
  ASSERT_EQ(made.width, c.width);
  ASSERT_EQ(made.height, c.height);
  // Taken from the width alone and then used for the rows as well, so a thumbnail stretched
  // differently in height fails. The 8 x 40 picture in 128 gives 24 / 8 = 3, and 3 * 40 is the 120
  // expected.
  const int factor = c.width / c.picture.width;
  const Bytes colours = ReferenceColours(c.picture);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // Whole division maps a block back to its source pixel: at factor 3, columns 0 to 2 read
      // source column 0 and columns 3 to 5 read column 1.
      const size_t source = 4 * (static_cast<size_t>(y / factor) * c.picture.width + x / factor);
      const size_t at = 4 * (static_cast<size_t>(y) * c.width + x);
      ASSERT_TRUE(memcmp(&made.pixels[at], &colours[source], 4) == 0) << "pixel " << x << ", " << y;
    }
  }
  // Before its enlargement: the picture at its own size and the factor.
  const Bytes bytes = PictureFileBytes(c.picture);
  Thumbnail small;
  int smallFactor = 0;
  ASSERT_EQ(MakeUnenlargedThumbnail(MemoryPackSource(bytes.data(), bytes.size()), c.name, c.side, kPixelsRgba,
                                    &small, &smallFactor),
            kThumbnailOk);
  EXPECT_EQ(smallFactor, factor);
  EXPECT_EQ(small.width, c.picture.width);
  EXPECT_EQ(small.height, c.picture.height);
  // The reference supplies the length, four bytes for each pixel of the picture at its own size,
  // so nothing enlarged may be in this buffer.
  EXPECT_TRUE(Bytes(small.pixels, small.pixels + colours.size()) == colours);
  FreeThumbnail(&small);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SharpThumbnailTest,
    ::testing::Values(SharpCase{PatternPicture("2-bit", Pgd, 2, false, 128, 88), "title.pgd", 256, 256, 176},
                      SharpCase{PatternPicture("masked", Pgd, 2, true, 96, 64), "m.PGD", 128, 96, 64},
                      SharpCase{PatternPicture("1-bit", Pgd, 1, false, 16, 8), "mono.pgd", 100, 96, 48},
                      SharpCase{PatternPicture("icon", Icon, 2, false, 32, 32), "FACE.PID", 128, 128, 128},
                      SharpCase{PatternPicture("sprite", Sprite, 2, false, 64, 8), "walk.psp", 256, 256, 32},
                      SharpCase{PatternPicture("tall", Pgd, 2, true, 8, 40), "tall.pgd", 128, 24, 120}));

TEST_F(ThumbnailTest, SizeFitsTheSquare) {
  struct Case {
    int width, height, side, thumbnailWidth, thumbnailHeight;
  };
  // Enlarging uses whole factors, so 32 in 100 gives 3 * 32 = 96 and leaves a margin. Reducing
  // fills the longer side and rounds the other: 88 * 127 / 128 = 87.3 gives 87, and 999 * 10 /
  // 1000 = 9.99 gives 10. A very thin picture keeps at least one pixel: 8 * 256 / 4000 is about
  // 0.5 and gives 1.
  const Case cases[] = {
      {128, 88, 256, 256, 176}, {128, 88, 128, 128, 88}, {128, 88, 127, 127, 87}, {128, 88, 64, 64, 44},
      {32, 32, 100, 96, 96},    {8, 4000, 256, 1, 256},  {4000, 8, 256, 256, 1},  {1000, 999, 10, 10, 10},
      {8, 8, 1, 1, 1},          {8, 1, 4096, 4096, 512},
  };
  for (const Case& c : cases) {
    int width = 0;
    int height = 0;
    ThumbnailSize(c.width, c.height, c.side, &width, &height);
    EXPECT_EQ(width, c.thumbnailWidth) << c.width << " x " << c.height << " in " << c.side;
    EXPECT_EQ(height, c.thumbnailHeight) << c.width << " x " << c.height << " in " << c.side;
  }
}

// Reduction averages the pixels each thumbnail pixel covers, weighted by
// their alpha, so that a transparent pixel lends no colour.
TEST_F(ThumbnailTest, ReductionAveragesCoveredPixels) {
  // 64 x 48 in 16 reduces by exactly 4 both ways, so each thumbnail pixel covers a whole 4 x 4
  // block and the reference needs no fractions of pixels.
  const TestPicture picture = PatternPicture("masked", Pgd, 2, true, 64, 48, 7);
  const Made made = Make(PictureFileBytes(picture), "big.pgd", 16);
  ASSERT_EQ(made.result, kThumbnailOk);
  ASSERT_EQ(made.width, 16);
  ASSERT_EQ(made.height, 12);
  // Left unenlarged, a reduced thumbnail is the same, factor 1.
  const Bytes bytes = PictureFileBytes(picture);
  Thumbnail same;
  int factor = 0;
  ASSERT_EQ(MakeUnenlargedThumbnail(MemoryPackSource(bytes.data(), bytes.size()), "big.pgd", 16, kPixelsRgba,
                                    &same, &factor),
            kThumbnailOk);
  EXPECT_EQ(factor, 1);
  // The sizes are tested first, and && stops there if they differ, so the copy that follows reads
  // no further than a 16 x 12 thumbnail reaches.
  EXPECT_TRUE(same.width == 16 && same.height == 12 &&
              Bytes(same.pixels, same.pixels + made.pixels.size()) == made.pixels);
  FreeThumbnail(&same);
  const Bytes colours = ReferenceColours(picture);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      double sum[3] = {0, 0, 0};
      double alpha = 0;
      // Thumbnail pixel (3, 2) covers source columns 12 to 15 and rows 8 to 11.
      for (int sy = 4 * y; sy < 4 * y + 4; ++sy) {
        for (int sx = 4 * x; sx < 4 * x + 4; ++sx) {
          const uint8_t* p = &colours[4 * (static_cast<size_t>(sy) * 64 + sx)];
          // Weighting by alpha makes the green of a transparent pixel count as 255 * 0 = 0.
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
          alpha += p[3];
        }
      }
      const uint8_t* got = &made.pixels[4 * (static_cast<size_t>(y) * 16 + x)];
      // Half a level allows for rounding to the nearest whole value. With 12 opaque pixels of 16,
      // alpha is 3060 / 16 = 191.25, so 191 passes.
      EXPECT_NEAR(got[3], alpha / 16, 0.5) << x << ", " << y;
      // Dividing by the alpha sum, not by 16, keeps the colour at full strength: 12 opaque pixels
      // of 85 beside 4 transparent ones give 85, not 64. A fully transparent block would divide by
      // zero, so its colour is not checked.
      for (int c = 0; c < 3 && alpha > 0; ++c) EXPECT_NEAR(got[c], sum[c] / alpha, 0.5) << x << ", " << y;
    }
  }
}

TEST_F(ThumbnailTest, BgraOrderSwapsRedAndBlueOnly) {
  const TestPicture picture = PatternPicture("sprite", Sprite, 2, false, 16, 8);
  const Made rgba = Make(PictureFileBytes(picture), "s.psp", 32);
  const Made bgra = Make(PictureFileBytes(picture), "s.psp", 32, kPixelsBgra);
  ASSERT_EQ(rgba.result, kThumbnailOk);
  ASSERT_EQ(bgra.result, kThumbnailOk);
  // Must be an ASSERT: the loop indexes both buffers by the size of the first.
  ASSERT_EQ(rgba.pixels.size(), bgra.pixels.size());
  for (size_t i = 0; i < rgba.pixels.size(); i += 4) {
    const uint8_t swapped[4] = {rgba.pixels[i + 2], rgba.pixels[i + 1], rgba.pixels[i], rgba.pixels[i + 3]};
    ASSERT_TRUE(memcmp(swapped, &bgra.pixels[i], 4) == 0) << "pixel " << i / 4;
  }
}

// A source whose bytes are `head` and zeros after it, that gives nothing
// past `readable` bytes and counts what it gave: a huge file without its
// memory, or one cut short.
struct FakeFile {
  Bytes head;
  // Separate from the size given in PackSource, so a source can promise more bytes than it
  // delivers.
  uint64_t readable;
  // Adds up over all reads of one source, so a test can limit how much a call may fetch.
  uint64_t given;
};

uint64_t ReadFake(void* context, uint64_t offset, void* destination, uint64_t count) {
  FakeFile& file = *static_cast<FakeFile*>(context);
  if (offset >= file.readable) return 0;
  const uint64_t n = count < file.readable - offset ? count : file.readable - offset;
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint64_t fromHead = offset >= file.head.size() ? 0 : std::min<uint64_t>(n, file.head.size() - offset);
  if (fromHead > 0) memcpy(out, file.head.data() + offset, fromHead);
  memset(out + fromHead, 0, n - fromHead);
  file.given += n;
  return n;
}

// The same bytes read as a file is read: through `read` alone, not in place.
Made MakeThroughReads(const Bytes& bytes, const char* name, int side) {
  // Lives on the stack and is reached through the context pointer, which is enough because
  // MakeFrom finishes with the source before it returns.
  FakeFile file = {bytes, bytes.size(), 0};
  return MakeFrom(PackSource{&file, bytes.size(), ReadFake, nullptr}, name, side);
}

// A pack shows its first picture, as the loose file would show.
TEST_F(ThumbnailTest, PackShowsItsFirstPicture) {
  const TestPicture title = PatternPicture("title", Pgd, 2, true, 128, 88, 3);
  const TestPicture icon = PatternPicture("icon", Icon, 2, false, 32, 32, 4);
  const Bytes titleBytes = PictureFileBytes(title);
  const Bytes iconBytes = PictureFileBytes(icon);
  // Made at the same side as the packs below, so sizes and pixels can be compared directly.
  const Made loneTitle = Make(titleBytes, "title.pgd", 128);
  const Made loneIcon = Make(iconBytes, "icon.pid", 128);
  struct Case {
    const char* label;
    PackKind kind;
    std::vector<PackFileSpec> files;
    const Made* expected;
  };
  // The entries before the expected picture must be passed over. The readme has 256 bytes, just as
  // many as a 32 x 32 icon at 2 bits a pixel, so size alone must not make an entry an icon; its
  // name has to agree.
  const Case cases[] = {
      {"PAR: sound, then pictures",
       PackPar,
       {{"bgm.wav", RandomBytes(3000, 1), PackZlib},
        {"title.pgd", titleBytes, PackLzss},
        {"icon.pid", iconBytes, PackZlib}},
       &loneTitle},
      {"FPK: an icon known by its entry name",
       PackFpk,
       {{"readme.txt", Bytes(256, 'a'), PackStored},
        {"icon.pid", iconBytes, PackStored},
        {"title.pgd", titleBytes, PackStored}},
       &loneIcon},
      {"PVA: a 256-byte entry not named as an icon is no picture",
       PackPva,
       {{"icon.bin", iconBytes, PackZlib}, {"title.pgd", titleBytes, PackZlib}},
       &loneTitle},
  };
  ASSERT_EQ(loneTitle.result, kThumbnailOk);
  ASSERT_EQ(loneIcon.result, kThumbnailOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes pack = BuildPack(c.kind, c.files);
    // Both ways of reading must give the same thumbnail. The name game.dat says nothing of the
    // kind, so the pack has to be known by its content.
    for (const Made& made : {Make(pack, "game.dat", 128), MakeThroughReads(pack, "game.dat", 128)}) {
      ASSERT_EQ(made.result, kThumbnailOk);
      EXPECT_EQ(made.width, c.expected->width);
      EXPECT_EQ(made.height, c.expected->height);
      EXPECT_TRUE(made.pixels == c.expected->pixels);
    }
  }
}

TEST_F(ThumbnailTest, PacksWithoutAGoodPicture) {
  const Bytes title = PictureFileBytes(PatternPicture("title", Pgd, 2, false, 16, 8));
  Bytes wrongSize = title;
  // Flips the lowest bit, which puts the declared size off by exactly one byte.
  wrongSize[4] ^= 1;  // the size field
  // The damage is done to the unassembled image, and WritePack puts it together afterwards, so the
  // rest of the pack stays well formed.
  PackImage brokenStream = MakePackImage(PackPar, {{"title.pgd", title, PackZlib}});
  brokenStream.payloads[0][6] ^= 0xFF;
  PackImage brokenTable = MakePackImage(PackFpk, {{"title.pgd", title, PackStored}});
  brokenTable.records[0].offset = 1u << 30;
  struct Case {
    const char* label;
    Bytes pack;
    int result;
  };
  // Two outcomes are kept apart: a pack that reads well but holds no picture, and one whose table
  // or first picture is broken.
  const Case cases[] = {
      {"no picture", BuildPack(PackFpk, {{"a.txt", Bytes(100, 'x'), PackStored}}), kThumbnailNoPicture},
      {"an empty pack", BuildPack(PackPar, {}), kThumbnailNoPicture},
      {"a picture whose size field is wrong", BuildPack(PackFpk, {{"t.pgd", wrongSize, PackStored}}),
       kThumbnailDamaged},
      {"a damaged zlib stream", WritePack(brokenStream), kThumbnailDamaged},
      {"an entry past the end", WritePack(brokenTable), kThumbnailDamaged},
      {"a table cut short", Bytes{'K', 'A', 'P', 'F', 5, 0, 0, 0}, kThumbnailDamaged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Make(c.pack, "game.fpk", 128).result, c.result) << c.label;
    EXPECT_EQ(MakeThroughReads(c.pack, "game.fpk", 128).result, c.result) << c.label << ", read as a file";
  }
}

TEST_F(ThumbnailTest, RefusesWhatIsNoPictureForAThumbnail) {
  const Bytes good = PictureFileBytes(PatternPicture("2-bit", Pgd, 2, false, 16, 8));
  Bytes wrongSize = good;
  wrongSize[4] ^= 1;
  Bytes oddWidth = good;
  oddWidth[10] = 12;
  const Bytes icon = PictureFileBytes(PatternPicture("icon", Icon, 2, false, 32, 32));
  // Headers alone, declaring pictures whose pixel data are missing.
  const Bytes hostile = {0x50, 0x4d, 0x42, 0x50, 0x14, 0x00, 0x00, 0x00, 0x02, 0x01,
                         0xf8, 0x7f, 0xff, 0x7f, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00};
  PgdFields headerOnly;
  headerOnly.width = 4096;
  headerOnly.height = 4096;
  headerOnly.fileSize = 20;
  PgdFields halfThere = headerOnly;
  halfThere.width = 64;
  halfThere.height = 64;
  halfThere.fileSize = 20 + 64 * 64 / 4 / 2;
  struct Case {
    const char* label;
    Bytes bytes;
    const char* name;
    int side;
    int result;
  };
  const Case cases[] = {
      {"20 bytes declaring 32760 x 32767 pixels", hostile, "a.pgd", 128, kThumbnailTooLarge},
      {"20 bytes declaring 4096 x 4096 pixels", BuildPgdBytes(headerOnly, {}), "a.pgd", 128,
       kThumbnailDamaged},
      {"half of its pixel data", BuildPgdBytes(halfThere, Bytes(64 * 64 / 4 / 2, 0x1b)), "a.pgd", 128,
       kThumbnailOk},
      {"a PGD whose size field is wrong", wrongSize, "a.pgd", 128, kThumbnailDamaged},
      {"a PGD of width 12", oddWidth, "a.pgd", 128, kThumbnailNotRecognised},
      {"an icon's bytes named as a PGD", icon, "icon.pgd", 128, kThumbnailNotRecognised},
      {"an icon's bytes with no name", icon, nullptr, 128, kThumbnailNotRecognised},
      {"a process id file", {'4', '2', '1', '7', '\n'}, "app.pid", 128, kThumbnailNotRecognised},
      {"an empty sprite", {}, "none.psp", 128, kThumbnailNoPicture},
      {"an empty file", {}, "none.pgd", 128, kThumbnailNotRecognised},
      {"side 0", good, "a.pgd", 0, kThumbnailBadSide},
      {"side past the largest", good, "a.pgd", kThumbnailLargestSide + 1, kThumbnailBadSide},
  };
  for (const Case& c : cases) EXPECT_EQ(Make(c.bytes, c.name, c.side).result, c.result) << c.label;
}

TEST_F(ThumbnailTest, HugeAndShortSources) {
  // 8192 x 8192 1-bit: a valid header, refused before its 8 MiB are read.
  PgdFields fields;
  fields.depth = 1;
  fields.width = 8192;
  fields.height = 8192;
  // 8192 * 8192 / 8 is 8,388,608, so the declared size agrees with the dimensions and only the
  // largeness is left to refuse.
  fields.fileSize = 20 + 8192u * 8192u / 8;
  FakeFile huge = {BuildPgdBytes(fields, {}), fields.fileSize, 0};
  EXPECT_EQ(MakeFrom(PackSource{&huge, fields.fileSize, ReadFake, nullptr}, "huge.pgd", 128).result,
            kThumbnailTooLarge);
  // Shows that the refusal came from the start of the file, not after loading the pixels.
  EXPECT_LE(huge.given, 2048u);
  // An 8 x 1 PGD whose file goes on for a gigabyte: only the picture's own
  // bytes are read.
  const Bytes small = PictureFileBytes(PatternPicture("2-bit", Pgd, 2, false, 8, 1));
  Bytes longHead = small;
  // The size field must match the gigabyte the source declares; otherwise the picture would be
  // refused as damaged, as in the tests above.
  PutLittle(longHead, 4, 1u << 30, 4);
  FakeFile trailing = {longHead, 1u << 30, 0};
  EXPECT_EQ(MakeFrom(PackSource{&trailing, 1u << 30, ReadFake, nullptr}, "t.pgd", 8).result, kThumbnailOk);
  EXPECT_LE(trailing.given, 2048u + small.size());
  // Promises the whole file but delivers 10 bytes, so the failure must be reported as a read error
  // and not as damage.
  FakeFile cut = {small, 10, 0};
  EXPECT_EQ(MakeFrom(PackSource{&cut, small.size(), ReadFake, nullptr}, "c.pgd", 8).result,
            kThumbnailCannotRead);
}

// A pack whose `entries` records all name the one entry `data` makes by
// `method`, each claiming `storedSize` stored bytes: the entry's own bytes,
// then zeros, as a sparse file of a few KB holds them. *packSize is the
// size it declares.
Bytes PackNamingOneEntry(PackKind kind, const Bytes& data, PackMethod method, int entries,
                         uint32_t storedSize, uint64_t* packSize) {
  PackImage image = MakePackImage(kind, {{"title.pgd", data, method}});
  for (int i = 1; i < entries; ++i) {
    image.records.push_back(image.records[0]);
    image.payloads.push_back({});
  }
  PlacePackEntries(image);
  for (PackRecordFields& record : image.records) {
    record.offset = image.records[0].offset;
    record.size = storedSize;
  }
  *packSize = image.records[0].offset + uint64_t(storedSize);
  return WritePack(image);
}

// Packs that claim gigabytes hold a few KB: the thumbnail costs what the
// picture needs, not what the table claims. Each entry is read no further
// than a picture of its declared size can reach (twice its size and a few
// KB), and an entry that is no picture only as far as its head.
TEST_F(ThumbnailTest, HostilePacksCostWhatAPictureNeeds) {
  const TestPicture title = PatternPicture("title", Pgd, 2, true, 128, 88, 3);
  const Bytes titleBytes = PictureFileBytes(title);
  const Made lone = Make(titleBytes, "title.pgd", 128);
  ASSERT_EQ(lone.result, kThumbnailOk);
  // Long enough for its stream to be read in two steps: its head, then all.
  const Bytes fieldBytes = PictureFileBytes(PatternPicture("field", Pgd, 2, false, 1024, 1024, 5));
  const Made loneField = Make(fieldBytes, "field.pgd", 128);
  ASSERT_EQ(loneField.result, kThumbnailOk);
  const Bytes text(4u << 20, 'a');  // compresses to a few KB
  const uint32_t gigabyte = 1u << 30;
  struct Case {
    const char* label;
    PackKind kind;
    const Bytes* data;
    PackMethod method;
    int entries;
    uint32_t storedSize;
    int result;
    uint64_t mostRead;  // bytes the source may give
    const Made* expected;
  };
  const Case cases[] = {
      {"a large picture's zlib stream in an entry of 4 GiB", PackPar, &fieldBytes, PackZlib, 1, 0xFFFFFF00u,
       kThumbnailOk, 3 * fieldBytes.size(), &loneField},
      {"a picture's zlib stream in an entry of 4 GiB", PackPar, &titleBytes, PackZlib, 1, 0xFFFFFF00u,
       kThumbnailOk, 2 * titleBytes.size() + 8192, &lone},
      {"a picture's LZSS stream in an entry of 4 GiB", PackFpk, &titleBytes, PackLzss, 1, 0xFFFFFF00u,
       kThumbnailOk, 2 * titleBytes.size() + 8192, &lone},
      {"a PVA block of 4 GiB", PackPva, &titleBytes, PackPvaBlock, 1, 0xFFFFFF00u, kThumbnailDamaged, 8192,
       nullptr},
      {"32 entries of 1 GiB on the same text", PackPar, &text, PackZlib, 32, gigabyte, kThumbnailNoPicture,
       32 * 200000, nullptr},
      {"32 stored entries of 1 GiB", PackFpk, &titleBytes, PackStored, 32, gigabyte, kThumbnailNoPicture,
       4096, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    uint64_t packSize = 0;
    const Bytes head = PackNamingOneEntry(c.kind, *c.data, c.method, c.entries, c.storedSize, &packSize);
    FakeFile file = {head, packSize, 0};
    const Made made = MakeFrom(PackSource{&file, packSize, ReadFake, nullptr}, "game.par", 128);
    EXPECT_EQ(made.result, c.result);
    EXPECT_LE(file.given, c.mostRead);
    if (c.expected != nullptr) {
      EXPECT_TRUE(made.pixels == c.expected->pixels);
    }
  }
  // A table of 2^24 entries in a file of holes: room for the first ones.
  const Bytes head = {'K', 'A', 'P', 'F', 0, 0, 0, 1};
  FakeFile holes = {head, 8 + 24u * (1u << 24), 0};
  EXPECT_EQ(MakeFrom(PackSource{&holes, holes.readable, ReadFake, nullptr}, "game.fpk", 128).result,
            kThumbnailDamaged);
  EXPECT_LE(PlatformLastBufferSize(), 65536 * sizeof(PackEntry));
  EXPECT_LE(holes.given, 65536u * 24);
}

TEST_F(ThumbnailTest, FailedAllocationsLeaveNothing) {
  const Bytes picture = PictureFileBytes(PatternPicture("masked", Pgd, 2, true, 64, 48));
  const Bytes pack = BuildPack(PackPva, {{"m.pgd", picture, PackZlib}});
  // For 64 x 48, side 256 enlarges by 4 and side 32 reduces by 2, so failures are tried on both
  // paths.
  for (int side : {256, 32}) {
    for (const Bytes* input : {&picture, &pack}) {
      // Moves the failure one allocation later each round, until both ways of reading succeed.
      for (int count = 0;; ++count) {
        PlatformFailAllocationsAfter(count);
        const int result = Make(*input, "m.pgd", side).result;
        // Set again because the first call has used up part of the allowance.
        PlatformFailAllocationsAfter(count);
        const int throughReads = MakeThroughReads(*input, "m.pgd", side).result;
        // Reset before any check can leave the loop, so later code does not run under this round's
        // limit.
        PlatformFailAllocationsAfter(-1);
        EXPECT_EQ(PlatformLiveAllocations(), 0);
        if (result == kThumbnailOk && throughReads == kThumbnailOk) break;
        // A failed allocation must be reported as such, never as a damaged or unknown picture.
        ASSERT_TRUE(result == kThumbnailOk || result == kThumbnailOutOfMemory) << "allocation " << count;
        ASSERT_TRUE(throughReads == kThumbnailOk || throughReads == kThumbnailOutOfMemory)
            << "allocation " << count << ", read as a file";
        // Keeps the loop from running for ever if success never comes: round 10 must succeed, so a
        // call may need at most ten allocations.
        ASSERT_LT(count, 10);
      }
    }
  }
}

}  // namespace
