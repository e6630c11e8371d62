// ProbeImage: which inputs are PGD pictures, icons or sprites, what it
// records of them, and what it prepares in the display palette.
#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/module_records.h"
#include "formats/probe_image.h"
#include "settings/plugin_settings.h"
#include "tests/unit/test_support.h"

namespace {

Bytes Filled(size_t count, uint8_t value) { return Bytes(count, value); }

// A PGD file with `bodySize` data bytes and the fields as given.
Bytes PgdFile(PgdFields fields, size_t bodySize) { return BuildPgdBytes(fields, Filled(bodySize, 0x5A)); }

// Fields not named here keep the defaults of PgdFields; cases that need other values change them
// through With or by direct assignment.
PgdFields Fields(uint8_t depth, int16_t width, int16_t height, uint8_t maskFlag = 0) {
  PgdFields fields;
  fields.depth = depth;
  fields.width = width;
  fields.height = height;
  fields.maskFlag = maskFlag;
  return fields;
}

// Works on its own copy, so a shared base such as twoBit stays as it is. The plain function
// pointer takes lambdas without captures only.
PgdFields With(PgdFields fields, void (*change)(PgdFields&)) {
  change(fields);
  return fields;
}

// One input, the supports in force and what ProbeImage should return and record. The fields from
// kind onwards are compared only when the input is recognised.
struct RecognitionCase {
  std::string name;
  Bytes bytes;
  bool icons;
  bool sprites;
  int result;  // of ProbeImage
  ImageKind kind;
  int width;
  int height;
  int depth;
  int maskFlag;
};

// The recorded mask flag is given separately from the bytes, because the two can differ: a 1-bit
// file with flag 1 records 0, while a 2-bit file keeps 2 or 255 unchanged.
RecognitionCase Pgd20(std::string name, Bytes bytes, bool icons, bool sprites, int width, int height,
                      int depth, int maskFlag) {
  return {name, bytes, icons, sprites, kRecognisedPgd, Pgd, width, height, depth, maskFlag};
}
// Size and depth are fixed, since an icon has no header to state them: 32 x 32 pixels at 2 bits
// make the 256 bytes by which it is known.
RecognitionCase Icon1(std::string name, Bytes bytes, bool icons, bool sprites) {
  return {name, bytes, icons, sprites, kRecognisedHeaderless, Icon, 32, 32, 2, 0};
}
// The width follows from the file size: every 24 bytes hold 8 columns of 8 rows, so 240 bytes are
// 10 blocks and a width of 80.
RecognitionCase Sprite1(std::string name, Bytes bytes, bool icons, bool sprites, int width) {
  return {name, bytes, icons, sprites, kRecognisedHeaderless, Sprite, width, 8, 2, 0};
}
// The kind and the zeros are placeholders; nothing compares them for an input that is not
// recognised.
RecognitionCase None(std::string name, Bytes bytes, bool icons, bool sprites) {
  return {name, bytes, icons, sprites, kNotRecognised, Pgd, 0, 0, 0, 0};
}

// Files on disk: the header and the file's true size.
std::vector<RecognitionCase> FileCases() {
  // 16 x 2 pixels at 2 bits take 8 data bytes, which with the 20-byte header make a file of 28. A
  // mask adds one bit per pixel, hence the 12 data bytes of the masked case.
  const PgdFields twoBit = Fields(2, 16, 2);
  Bytes wrongSize = PgdFile(twoBit, 8);
  // Byte 4 is the low byte of the little-endian size field, which now says 29 for a file of 28
  // bytes. No carry arises, so one byte is enough.
  wrongSize[4] += 1;
  Bytes sizeTooSmall = PgdFile(twoBit, 8);
  sizeTooSmall[4] -= 1;
  // 48 bytes with the right magic but depth 3: not PGD, but a 16-wide sprite.
  Bytes depthThree48 = PgdFile(With(twoBit, [](PgdFields& f) { f.depth = 3; }), 28);
  // 264 bytes (11 blocks) whose size field is wrong.
  Bytes wrongSize264 = PgdFile(Fields(2, 8, 122), 244);
  // 264 is 0x108, so flipping this bit turns the low byte 08 into 48 and the field says 328. The
  // file's true size still divides by 24.
  wrongSize264[4] ^= 0x40;
  // The bad PGD headers are tried with both supports off for a reason: several of these files,
  // such as "depth 0" with 20 + 4 bytes, have a length that would pass as a sprite. Where supports
  // are on, the PGD test comes first, then the icon size, then the sprite size. At the upper end,
  // 4095 blocks give a width of 32760, while 4096 would give 32768, one more than a signed 16-bit
  // width can hold.
  return {
      Pgd20("2-bit", PgdFile(twoBit, 8), false, false, 16, 2, 2, 0),
      Pgd20("masked 2-bit", PgdFile(Fields(2, 16, 2, 1), 12), false, false, 16, 2, 2, 1),
      Pgd20("1-bit", PgdFile(Fields(1, 8, 4), 4), false, false, 8, 4, 1, 0),
      Pgd20("1-bit with mask flag 1 is unmasked", PgdFile(Fields(1, 8, 4, 1), 4), false, false, 8, 4, 1, 0),
      Pgd20("2-bit with mask flag 2 keeps it", PgdFile(Fields(2, 8, 4, 2), 8), false, false, 8, 4, 2, 2),
      Pgd20("2-bit with mask flag 255 keeps it", PgdFile(Fields(2, 8, 4, 255), 8), false, false, 8, 4, 2,
            255),
      Pgd20("offset 16 nonzero only in its top byte",
            PgdFile(With(twoBit, [](PgdFields& f) { f.field16 = 0x01000000u; }), 8), false, false, 16, 2, 2,
            0),
      Pgd20("offset 16 nonzero only in its second byte",
            PgdFile(With(twoBit, [](PgdFields& f) { f.field16 = 0x100u; }), 8), false, false, 16, 2, 2, 0),
      Pgd20("bytes 14 and 15 are not examined",
            PgdFile(With(twoBit, [](PgdFields& f) { f.unused14 = 0xFFFF; }), 8), false, false, 16, 2, 2, 0),
      Pgd20("widest", PgdFile(Fields(2, 32760, 1), 8190), false, false, 32760, 1, 2, 0),
      Pgd20("tallest", PgdFile(Fields(1, 8, 32767), 32767), false, false, 8, 32767, 1, 0),
      None("size field one more than the file", wrongSize, false, false),
      None("size field one less than the file", sizeTooSmall, false, false),
      None("width 12", PgdFile(Fields(2, 12, 2), 6), false, false),
      None("width 0", PgdFile(Fields(2, 0, 2), 0), false, false),
      None("width -8", PgdFile(Fields(2, -8, 2), 4), false, false),
      None("width -32768", PgdFile(Fields(2, -32768, 1), 4), false, false),
      None("height 0", PgdFile(Fields(2, 8, 0), 0), false, false),
      None("height -1", PgdFile(Fields(2, 8, -1), 2), false, false),
      None("depth 0", PgdFile(Fields(0, 8, 2), 4), false, false),
      None("depth 3", PgdFile(Fields(3, 8, 2), 4), false, false),
      None("depth 8", PgdFile(Fields(8, 8, 2), 4), false, false),
      None("offset 16 zero", PgdFile(With(twoBit, [](PgdFields& f) { f.field16 = 0; }), 8), false, false),
      None("magic one off", PgdFile(With(twoBit, [](PgdFields& f) { f.magic = 0x50424D51u; }), 8), false,
           false),
      None("magic byte-swapped", PgdFile(With(twoBit, [](PgdFields& f) { f.magic = 0x504D4250u; }), 8), false,
           false),
      // Icons: exactly 256 bytes, only with icon support.
      Icon1("256 bytes, icons on", Filled(256, 0), true, false),
      Icon1("256 bytes, both on: the icon test comes first", Filled(256, 0x11), true, true),
      None("256 bytes, only sprites on", Filled(256, 0), false, true),
      None("256 bytes, both off", Filled(256, 0), false, false),
      None("255 bytes, icons on", Filled(255, 0), true, false),
      None("257 bytes, icons on", Filled(257, 0), true, false),
      Pgd20("a 256-byte PGD picture stays PGD", PgdFile(Fields(2, 8, 118), 236), true, true, 8, 118, 2, 0),
      // Sprites: any multiple of 24 bytes, only with sprite support.
      Sprite1("24 bytes", Filled(24, 0), false, true, 8),
      Sprite1("240 bytes", Filled(240, 0xFF), true, true, 80),
      Sprite1("failed PGD of 48 bytes goes on to the sprite test", depthThree48, false, true, 16),
      Sprite1("PGD with a wrong size field goes on to the sprite test", wrongSize264, true, true, 88),
      Sprite1("empty file, width 0", Bytes(), false, true, 0),
      None("empty file, sprites off", Bytes(), true, false),
      None("23 bytes", Filled(23, 0), true, true),
      None("25 bytes", Filled(25, 0), true, true),
      None("24 bytes, sprites off", Filled(24, 0), true, false),
      Pgd20("24-byte 1-bit 8 x 4 PGD picture stays PGD", PgdFile(Fields(1, 8, 4), 4), true, true, 8, 4, 1, 0),
      Pgd20("48-byte 2-bit PGD picture stays PGD", PgdFile(Fields(2, 16, 7), 28), false, true, 16, 7, 2, 0),
      // Sprite widths the 16-bit width can hold: 4095 blocks, not 4096.
      Sprite1("4095 blocks", Filled(4095 * 24, 0), false, true, 32760),
      None("4096 blocks", Filled(4096 * 24, 0), false, true),
      None("4100 blocks", Filled(4100 * 24, 0), false, true),
  };
}

// Prints the name and size, which is enough to find the case; gtest would otherwise dump the raw
// bytes of the struct.
void PrintTo(const RecognitionCase& c, std::ostream* out) {
  *out << c.name << " (" << c.bytes.size() << " bytes)";
}

class FileRecognitionTest : public PluginTest, public ::testing::WithParamInterface<RecognitionCase> {};

// Reads the global state left by the latest ProbeImage, so it has to run before another probe
// replaces it.
void ExpectRecorded(const RecognitionCase& c) {
  EXPECT_EQ(CurrentKind(), c.kind);
  EXPECT_EQ(CurrentImage.width, c.width);
  EXPECT_EQ(CurrentImage.height, c.height);
  EXPECT_EQ(CurrentImage.depth, c.depth);
  EXPECT_EQ(CurrentImage.maskFlag, c.maskFlag);
}

TEST_P(FileRecognitionTest, DecidesTheKindAndRecordsThePicture) {
  const RecognitionCase& c = GetParam();
  PluginSettings.iconSupport = c.icons;
  PluginSettings.spriteSupport = c.sprites;
  const std::string path = WriteTempFile("picture", c.bytes);
  // The null data pointer with length 0 makes the file the source of the header. Fatal, because
  // the recorded fields mean nothing after a wrong result.
  ASSERT_EQ(ProbeImage(AnsiPath(path.c_str()), nullptr, 0), c.result);
  if (c.result != kNotRecognised) ExpectRecorded(c);
}

// Makes a description usable as a gtest parameter name. Different descriptions may map to the same
// name, so new cases must differ in more than punctuation.
std::string CaseName(const std::string& text) {
  std::string name;
  for (char ch : text) name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

// ValuesIn copies the cases, so the temporary vector that FileCases returns may go away
// afterwards.
INSTANTIATE_TEST_SUITE_P(Files, FileRecognitionTest, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<RecognitionCase>& info) {
                           return CaseName(info.param.name);
                         });

using RecognitionTest = PluginTest;

TEST_F(RecognitionTest, MissingFilesAreNotRecognisedWhateverTheSupports) {
  // An empty file counts as a sprite of width 0 when sprites are on. With the supports on, this
  // test therefore shows that a file that cannot be read is not mistaken for one of size 0.
  PluginSettings.iconSupport = true;
  PluginSettings.spriteSupport = true;
  EXPECT_EQ(ProbeImage(AnsiPath(TempPath("absent").c_str()), nullptr, 0), kNotRecognised);
  // Neither a path nor bytes in memory: there is nothing to probe, and the result must be an
  // ordinary refusal.
  EXPECT_EQ(ProbeImage(NoPath(), nullptr, 0), kNotRecognised);
  WriteTempFile("present", Bytes(24, 0));
  EXPECT_EQ(ProbeImage(AnsiPath(TempPath("").c_str()), nullptr, 0), kNotRecognised) << "a folder";
}

TEST_F(RecognitionTest, OnlyTheBytesReadFormTheHeader) {
  // A whole picture first, so that a header left over from it would pass.
  PgdFields fields = Fields(2, 8, 1);
  // Stored little-endian, this leaves bytes 16 to 18 zero and puts the 1 into byte 19, the last
  // one of the header.
  fields.field16 = 0x01000000u;
  ASSERT_EQ(ProbeImage(AnsiPath(WriteTempFile("whole", PgdFile(fields, 2)).c_str()), nullptr, 0),
            kRecognisedPgd);
  // The same header cut to 19 bytes, its size field saying 19: only byte 19,
  // which is missing, made offset 16 nonzero.
  fields.fileSize = 19;
  Bytes cut = PgdFile(fields, 0);
  // PgdFile builds the full 20 header bytes even without data; dropping the last one removes the
  // only nonzero byte of the field at offset 16.
  cut.resize(19);
  EXPECT_EQ(ProbeImage(AnsiPath(WriteTempFile("cut", cut).c_str()), nullptr, 0), kNotRecognised);
}

// Separates the bytes in memory from the file named beside them, as the two may disagree on
// purpose. Of the recorded picture only kind and width are compared.
struct MemoryCase {
  std::string name;
  Bytes head;
  const char* fileName;  // a file written with `fileBytes`, or null
  Bytes fileBytes;
  bool icons;
  bool sprites;
  int result;
  ImageKind kind;
  int width;
};

// Memory input: the header from the bytes, the size (for icons and sprites)
// only from a named file.
TEST_F(RecognitionTest, MemoryInputTakesTheHeaderFromMemoryAndTheSizeFromTheNamedFile) {
  Bytes wrongSize = PgdFile(Fields(2, 16, 2), 8);
  // The true size is 28, or 0x1C, so the field now says 238. A file on disk would be refused for
  // that; from memory the picture is still accepted.
  wrongSize[4] = 0xEE;
  // The number of bytes in memory does not decide about icons: 256 zeros without a file are
  // refused, while 20 zeros beside a file of 256 bytes are an icon. A valid PGD header wins even
  // when the file beside it has an icon's size.
  const MemoryCase cases[] = {
      {"PGD with a wrong size field", wrongSize, nullptr, {}, false, false, kRecognisedPgd, Pgd, 16},
      {"PGD beside a 256-byte file", wrongSize, "icon", Filled(256, 0), true, true, kRecognisedPgd, Pgd, 16},
      {"zeros, no file, supports on", Filled(256, 0), nullptr, {}, true, true, kNotRecognised, Pgd, 0},
      {"zeros beside a 256-byte file", Filled(20, 0), "icon", Filled(256, 0), true, false,
       kRecognisedHeaderless, Icon, 32},
      {"zeros beside a 240-byte file", Filled(20, 0), "sprite", Filled(240, 0), true, true,
       kRecognisedHeaderless, Sprite, 80},
      {"zeros beside a 256-byte file, only sprites", Filled(20, 0), "icon", Filled(256, 0), false, true,
       kNotRecognised, Pgd, 0},
      {"zeros beside a missing file, icons on",
       Filled(20, 0),
       "absent",
       {},
       true,
       false,
       kNotRecognised,
       Pgd,
       0},
      {"zeros beside a missing file, sprites on",
       Filled(20, 0),
       "absent",
       {},
       false,
       true,
       kNotRecognised,
       Pgd,
       0},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSettings.iconSupport = c.icons;
    PluginSettings.spriteSupport = c.sprites;
    // Declared outside the branch so that the characters handed to AnsiPath stay valid until
    // ProbeImage has returned.
    std::string path;
    if (c.fileName != nullptr) {
      // "absent" is a marker: its path is passed on without a file being written, so there is no
      // size to find.
      path =
          std::string(c.fileName) == "absent" ? TempPath("absent") : WriteTempFile(c.fileName, c.fileBytes);
    }
    PlatformPath name = c.fileName != nullptr ? AnsiPath(path.c_str()) : NoPath();
    ASSERT_EQ(ProbeImage(name, c.head.data(), c.head.size()), c.result);
    // Skips the placeholders in kind and width, and goes on with the next case.
    if (c.result == kNotRecognised) continue;
    EXPECT_EQ(CurrentKind(), c.kind);
    EXPECT_EQ(CurrentImage.width, c.width);
  }
}

TEST_F(RecognitionTest, MemoryShorterThanAHeaderIsNoPgdPicture) {
  const Bytes whole = PgdFile(Fields(2, 8, 1), 2);
  // All three are beginnings of a valid picture, so length alone is the reason to refuse them; 19
  // lacks just the last header byte.
  for (size_t length : {0, 1, 19}) {
    auto copy = ExactCopy(whole, length);
    EXPECT_EQ(ProbeImage(NoPath(), copy.get(), length), kNotRecognised) << length << " bytes";
  }
  auto copy = ExactCopy(whole, 20);
  // The 20 header bytes suffice: the picture's 2 data bytes are not in this copy, and it is
  // recognised all the same.
  EXPECT_EQ(ProbeImage(NoPath(), copy.get(), 20), kRecognisedPgd);
}

// The palette ProbeImage prepares, seen against a table whose every byte was
// set beforehand, so that every byte it writes shows.
struct PaletteCase {
  std::string name;
  Bytes bytes;
  bool icons;
  bool sprites;
  bool clears;       // the whole table is cleared first (PGD)
  // Only the blue byte of these entries is expected to change; green, red and reserved keep the
  // background, which is 0 after a clear and 0xC3 otherwise. A 1-bit picture has 255 in entry 1
  // and 0 in the other two.
  uint8_t greys[3];  // the blue bytes written into entries 1 to 3
  bool writesGreys;
  bool writesEntry4;
};

TEST_F(RecognitionTest, PreparesThePaletteForEachKind) {
  // Packed as red 0x12, green 0x34 and blue 0x56 from the top down, three different values so that
  // swapped parts are noticed.
  const PackedRgb color = 0xAB123456u;  // the top byte is never used
  const PaletteCase cases[] = {
      {"2-bit", PgdFile(Fields(2, 8, 1), 2), false, false, true, {85, 170, 255}, true, false},
      {"masked 2-bit", PgdFile(Fields(2, 8, 1, 1), 3), false, false, true, {85, 170, 255}, true, true},
      {"2-bit with mask flag 2",
       PgdFile(Fields(2, 8, 1, 2), 2),
       false,
       false,
       true,
       {85, 170, 255},
       true,
       false},
      {"1-bit", PgdFile(Fields(1, 8, 1), 1), false, false, true, {255, 0, 0}, true, false},
      {"1-bit with mask flag 1",
       PgdFile(Fields(1, 8, 1, 1), 1),
       false,
       false,
       true,
       {255, 0, 0},
       true,
       false},
      {"icon", Filled(256, 0), true, false, false, {85, 170, 255}, true, false},
      {"sprite", Filled(24, 0), false, true, false, {85, 170, 255}, true, true},
      {"not recognised", Filled(25, 0), true, true, false, {0, 0, 0}, false, false},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSettings.iconSupport = c.icons;
    PluginSettings.spriteSupport = c.sprites;
    PluginSettings.transparentColor = color;
    // Differs from every value the cases expect to be written, so an entry left alone can be told
    // from one set to 0. Repeated for each case, because the table is global and keeps what the
    // previous probe wrote.
    memset(DisplayPalette, 0xC3, sizeof DisplayPalette);
    RgbQuad expected[kPaletteEntries];
    // The starting point for the expected table: zeros for a PGD picture, whose probe clears all
    // entries, and the untouched fill for icons, sprites and refused input.
    memset(expected, c.clears ? 0 : 0xC3, sizeof expected);
    if (c.writesGreys) {
      for (int entry = 1; entry <= 3; ++entry) expected[entry].blue = c.greys[entry - 1];
    }
    if (c.writesEntry4) {
      // The reserved byte is left out deliberately: it stays 0 for a masked picture and 0xC3 for a
      // sprite.
      expected[4].blue = 0x56;
      expected[4].green = 0x34;
      expected[4].red = 0x12;
    }
    // The return value is not looked at here; for the 25-byte file the comparison below shows that
    // a refused input leaves the whole table alone.
    ProbeImage(AnsiPath(WriteTempFile("palette", c.bytes).c_str()), nullptr, 0);
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      SCOPED_TRACE(testing::Message() << "entry " << entry);
      EXPECT_EQ(DisplayPalette[entry].blue, expected[entry].blue);
      EXPECT_EQ(DisplayPalette[entry].green, expected[entry].green);
      EXPECT_EQ(DisplayPalette[entry].red, expected[entry].red);
      EXPECT_EQ(DisplayPalette[entry].reserved, expected[entry].reserved);
    }
  }
}

TEST_F(RecognitionTest, EveryRunStartsAfresh) {
  // Stays on while the PGD picture is probed, so a kind left over from the icon would not be
  // hidden by a switched-off support.
  PluginSettings.iconSupport = true;
  const std::string icon = WriteTempFile("icon", Filled(256, 0));
  ASSERT_EQ(ProbeImage(AnsiPath(icon.c_str()), nullptr, 0), kRecognisedHeaderless);
  ASSERT_EQ(CurrentKind(), Icon);
  // A PGD picture after an icon is a PGD picture, not an icon.
  ASSERT_EQ(ProbeImage(AnsiPath(WriteTempFile("pgd", PgdFile(Fields(1, 8, 1), 1)).c_str()), nullptr, 0),
            kRecognisedPgd);
  EXPECT_EQ(CurrentKind(), Pgd);
  // And the icon is no longer recognised once its support is switched off.
  PluginSettings.iconSupport = false;
  // The same file as in the first probe, so the setting is all that has changed; neither the
  // earlier success nor the path may be remembered.
  EXPECT_EQ(ProbeImage(AnsiPath(icon.c_str()), nullptr, 0), kNotRecognised);
}

}  // namespace
