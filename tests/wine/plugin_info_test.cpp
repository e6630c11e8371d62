// GetPluginInfo of the real plug-in: the four texts under every combination
// of the icon and sprite supports (set in the registry before the library is
// loaded), and how they are cut to the host's buffer.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "tests/wine/plugin_fixture.h"

namespace {

const DWORD kNoKey = 0xFFFFFFFFu;  // load with no settings key at all
const DWORD kNone = kLevelsInvert;
const DWORD kIcons = kLevelsInvert | kLevelsIcons;
const DWORD kSprites = kLevelsInvert | kLevelsSprites;
const DWORD kBoth = kLevelsIcons | kLevelsSprites;  // the inversion plays no part

struct InfoCase {
  DWORD levels;
  int32_t infoNo;
  int32_t bufLen;
  const char* text;   // what the buffer must hold up to the NUL
  bool textIsPrefix;  // the about text goes on with the authorship notice
};

void PrintTo(const InfoCase& c, std::ostream* out) {
  *out << "BL " << c.levels << ", infoNo " << c.infoNo << ", bufLen " << c.bufLen;
}

const char kAboutPgd[] = "P/ECE (pgd) to DIB filter ver.3.10";

const InfoCase kInfoCases[] = {
    // Whole texts.
    {kNoKey, 0, 256, "00IN", false},
    {kNoKey, 1, 256, kAboutPgd, true},
    {kNoKey, 2, 256, "*.PGD;", false},
    {kNoKey, 3, 256, "P/ECE (*.PGD)", false},
    {kNone, 2, 256, "*.PGD;", false},
    {kNone, 3, 256, "P/ECE (*.PGD)", false},
    {kIcons, 1, 256, "P/ECE (pgd\xA5pid) to DIB filter ver.3.10", true},
    {kIcons, 2, 256, "*.PGD;*.PID;", false},
    {kIcons, 3, 256, "P/ECE (*.PGD *.PID)", false},
    {kSprites, 1, 256, "P/ECE (pgd\xA5psp) to DIB filter ver.3.10", true},
    {kSprites, 2, 256, "*.PGD;*.PSP;", false},
    {kSprites, 3, 256, "P/ECE (*.PGD *.PSP)", false},
    {kBoth, 0, 256, "00IN", false},
    {kBoth, 1, 256, "P/ECE (pgd\xA5pid\xA5psp) to DIB filter ver.3.10", true},
    {kBoth, 2, 256, "*.PGD;*.PID;*.PSP;", false},
    {kBoth, 3, 256, "P/ECE (*.PGD *.PID *.PSP)", false},
    // Cut to bufLen - 1 bytes: inside the first piece, at a piece's end,
    // inside a later piece, and inside the one-byte middle dot's piece.
    {kNone, 3, 8, "P/ECE (", false},
    {kNone, 3, 13, "P/ECE (*.PGD", false},
    {kNone, 3, 14, "P/ECE (*.PGD)", false},
    {kNone, 0, 4, "00I", false},
    {kNone, 0, 5, "00IN", false},
    {kBoth, 2, 10, "*.PGD;*.P", false},
    {kBoth, 2, 18, "*.PGD;*.PID;*.PSP", false},
    {kBoth, 2, 19, "*.PGD;*.PID;*.PSP;", false},
    {kBoth, 3, 20, "P/ECE (*.PGD *.PID ", false},
    {kBoth, 1, 12, "P/ECE (pgd\xA5", false},
    {kBoth, 1, 14, "P/ECE (pgd\xA5pi", false},
    {kBoth, 1, 15, "P/ECE (pgd\xA5pid", false},
    {kNone, 3, 1, "", false},
    {kBoth, 2, 1, "", false},
    // Numbers that have no text.
    {kBoth, 4, 256, "", false},
    {kBoth, -1, 256, "", false},
    {kBoth, 0x7FFFFFFF, 256, "", false},
    {kBoth, 4, 1, "", false},
};

class InfoStrings : public PluginTest, public testing::WithParamInterface<InfoCase> {};

TEST_P(InfoStrings, TextAndLengthAndNothingWrittenPastTheRoom) {
  const InfoCase& c = GetParam();
  ASSERT_TRUE(c.levels == kNoKey ? LoadDefaults() : Load(c.levels));
  char buffer[300];
  memset(buffer, 'x', sizeof buffer);
  int length = plugin.getPluginInfo(c.infoNo, buffer, c.bufLen);
  const size_t expected = strlen(c.text);
  ASSERT_LT(static_cast<size_t>(length), static_cast<size_t>(c.bufLen));
  EXPECT_EQ(buffer[length], '\0');
  EXPECT_EQ(strlen(buffer), static_cast<size_t>(length));
  if (c.textIsPrefix) {
    ASSERT_GE(static_cast<size_t>(length), expected);
    EXPECT_EQ(std::string(buffer, expected), c.text);
    // Anything after it is the authorship notice, set off by a blank.
    if (static_cast<size_t>(length) > expected) {
      EXPECT_EQ(buffer[expected], ' ');
    }
  } else {
    EXPECT_EQ(length, static_cast<int>(expected));
    EXPECT_EQ(std::string(buffer), c.text);
  }
  for (size_t i = c.bufLen; i < sizeof buffer; ++i)
    ASSERT_EQ(buffer[i], 'x') << "byte " << i << " was written";
}

INSTANTIATE_TEST_SUITE_P(Table, InfoStrings, testing::ValuesIn(kInfoCases));

class InfoBuffers : public PluginTest {};

// A buffer of no room gets nothing at all, not even a NUL.
TEST_F(InfoBuffers, NoRoomWritesNothing) {
  ASSERT_TRUE(Load(kBoth));
  for (int32_t infoNo : {0, 1, 2, 3, 4, -1}) {
    for (int32_t bufLen : {0, -1, -1000, INT32_MIN}) {
      SCOPED_TRACE("infoNo " + std::to_string(infoNo) + ", bufLen " + std::to_string(bufLen));
      char buffer[8];
      memset(buffer, 'x', sizeof buffer);
      EXPECT_EQ(plugin.getPluginInfo(infoNo, buffer, bufLen), 0);
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    }
  }
}

TEST_F(InfoBuffers, NullBufferGivesZero) {
  ASSERT_TRUE(Load(kBoth));
  for (int32_t infoNo : {0, 1, 2, 3, 4}) EXPECT_EQ(plugin.getPluginInfo(infoNo, nullptr, 256), 0) << infoNo;
}

// The settings are read once, when the library is loaded: a key written
// afterwards changes nothing until the next load.
TEST_F(InfoBuffers, SettingsTakeEffectAtTheNextLoad) {
  ASSERT_TRUE(Load(kNone));
  ASSERT_TRUE(WriteSettingsDword("BL", kBoth));
  char text[64] = {};
  EXPECT_EQ(plugin.getPluginInfo(2, text, sizeof text), 6);
  UnloadPlugin(&plugin);
  plugin = LoadPlugin();
  DeleteSettingsKey();
  ASSERT_NE(plugin.module, nullptr);
  EXPECT_EQ(plugin.getPluginInfo(2, text, sizeof text), 18);
  EXPECT_STREQ(text, "*.PGD;*.PID;*.PSP;");
}

}  // namespace
