// GetPluginInfo: the information texts, their pieces under the settings, and
// how they are cut to the host's buffer.
#include <ctype.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "host/plugin_api.h"
#include "settings/plugin_settings.h"
#include "tests/unit/test_support.h"

namespace {

// Occurs in none of the texts in kInfoCases, so a byte still holding it was not written.
const char kSentinel = '\x7E';

// One call and its outcome. The expected length is not stored, since it is the size of text
// without the NUL. As an example, "P/ECE (*.PGD)" has 13 characters and needs a bufLen of 14; with
// 13 the closing bracket is lost.
struct InfoCase {
  const char* name;
  int32_t infoNo;
  bool icons;
  bool sprites;
  // What the call is told, not the real size of the array, which is larger so that writes beyond
  // bufLen can be seen.
  int32_t bufLen;
  std::string text;  // what lands before the NUL
};

// About texts are checked by their beginning only; what follows the version
// is the authorship notice.
const InfoCase kInfoCases[] = {
    {"version", 0, false, false, 256, "00IN"},
    {"version with supports", 0, true, true, 256, "00IN"},
    {"filter, supports off", 2, false, false, 256, "*.PGD;"},
    {"filter, icons", 2, true, false, 256, "*.PGD;*.PID;"},
    {"filter, sprites", 2, false, true, 256, "*.PGD;*.PSP;"},
    {"filter, both", 2, true, true, 256, "*.PGD;*.PID;*.PSP;"},
    {"type name, supports off", 3, false, false, 256, "P/ECE (*.PGD)"},
    {"type name, icons", 3, true, false, 256, "P/ECE (*.PGD *.PID)"},
    {"type name, sprites", 3, false, true, 256, "P/ECE (*.PGD *.PSP)"},
    {"type name, both", 3, true, true, 256, "P/ECE (*.PGD *.PID *.PSP)"},
    // Cutting: bufLen - 1 bytes of text, the first piece that does not fit
    // cut where the room ends.
    {"type name in 8 bytes", 3, false, false, 8, "P/ECE ("},
    {"type name in 1 byte", 3, false, false, 1, ""},
    {"type name in 2 bytes", 3, false, false, 2, "P"},
    {"type name one byte short", 3, false, false, 13, "P/ECE (*.PGD"},
    {"type name exactly", 3, false, false, 14, "P/ECE (*.PGD)"},
    {"type name cut in a later piece", 3, true, true, 16, "P/ECE (*.PGD *."},
    {"type name cut after a whole piece", 3, true, true, 19, "P/ECE (*.PGD *.PID"},
    {"type name without its last byte", 3, true, true, 25, "P/ECE (*.PGD *.PID *.PSP"},
    {"filter cut in the second piece", 2, true, true, 10, "*.PGD;*.P"},
    {"filter cut in the first piece", 2, true, true, 4, "*.P"},
    {"version cut", 0, false, false, 3, "00"},
    {"about cut inside the middle dot piece", 1, true, false, 12, "P/ECE (pgd\xA5"},
    {"about cut after the middle dot", 1, true, true, 16, "P/ECE (pgd\xA5pid\xA5"},
    // No text at all for other numbers.
    {"number 4", 4, true, true, 256, ""},
    {"number -1", -1, true, true, 256, ""},
    {"most negative number", INT32_MIN, false, false, 256, ""},
    {"large number", 0x10000, false, false, 256, ""},
};

// Found by gtest through the argument's type; a failure then shows the case's name rather than the
// raw bytes of the struct.
void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.name; }

class PluginInfoTest : public PluginTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(PluginInfoTest, WritesTheCutTextAndItsLength) {
  const InfoCase& c = GetParam();
  // The settings are globals that GetPluginInfo consults, so they have to be set before the call.
  PluginSettings.iconSupport = c.icons;
  PluginSettings.spriteSupport = c.sprites;
  // Larger than the biggest bufLen in the table, 256, so an overrun lands on sentinels inside the
  // array instead of on other memory.
  char buf[300];
  memset(buf, kSentinel, sizeof buf);
  const int length = GetPluginInfo(c.infoNo, buf, c.bufLen);
  EXPECT_EQ(length, static_cast<int>(c.text.size()));
  // Built from a given length rather than up to a NUL, so a missing terminator is reported by the
  // next check and does not disturb this one.
  EXPECT_EQ(std::string(buf, c.text.size()), c.text);
  // Holds for empty texts too: number 4 returns 0 but still puts a NUL into the first byte.
  EXPECT_EQ(buf[c.text.size()], '\0');
  // Nothing is written past the NUL, let alone past bufLen.
  for (size_t i = c.text.size() + 1; i < sizeof buf; ++i) ASSERT_EQ(buf[i], kSentinel) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Texts, PluginInfoTest, ::testing::ValuesIn(kInfoCases),
                         [](const ::testing::TestParamInfo<InfoCase>& info) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // wants them unique, so "number -1" becomes "number__1". Two cases that
                           // differ in punctuation alone would collide.
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             // isalnum is undefined for negative values other than EOF, which a
                             // plain char may have; hence the cast.
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

using PluginInfoAboutTest = PluginTest;

struct AboutCase {
  bool icons;
  bool sprites;
  const char* beginning;
};

TEST_F(PluginInfoAboutTest, BeginsWithThePiecesOfTheSupportsThatAreOn) {
  // The letter p after \xA5 is no hex digit and so ends the escape; a piece beginning with a to f
  // would be swallowed by it and need a split literal.
  const AboutCase cases[] = {
      {false, false, "P/ECE (pgd) to DIB filter ver.3.10"},
      {true, false, "P/ECE (pgd\xA5pid) to DIB filter ver.3.10"},
      {false, true, "P/ECE (pgd\xA5psp) to DIB filter ver.3.10"},
      {true, true, "P/ECE (pgd\xA5pid\xA5psp) to DIB filter ver.3.10"},
  };
  for (const AboutCase& c : cases) {
    SCOPED_TRACE(c.beginning);
    PluginSettings.iconSupport = c.icons;
    PluginSettings.spriteSupport = c.sprites;
    char buf[512];
    memset(buf, kSentinel, sizeof buf);
    const int length = GetPluginInfo(1, buf, sizeof buf);
    // Fatal, so that the comparisons below do not run into sentinel bytes of a text that came out
    // too short.
    ASSERT_GE(length, static_cast<int>(strlen(c.beginning)));
    // Equal only if the NUL stands right at the returned length and none occurs earlier in the
    // text.
    EXPECT_EQ(length, static_cast<int>(strlen(buf)));
    EXPECT_EQ(std::string(buf, strlen(c.beginning)), c.beginning);
    // The version in the text is the project's one version.
    const std::string version = "ver." DRAVELLO_VERSION;
    // Compares the table above with the macro, not the buffer: when DRAVELLO_VERSION changes, the
    // literals in the table must change with it.
    EXPECT_EQ(std::string(c.beginning).substr(strlen(c.beginning) - version.size()), version);
    // Anything after the version is the authorship notice, after a blank.
    if (length > static_cast<int>(strlen(c.beginning))) {
      EXPECT_EQ(buf[strlen(c.beginning)], ' ');
    }
  }
}

using PluginInfoBufferTest = PluginTest;

TEST_F(PluginInfoBufferTest, NoRoomMeansNothingWritten) {
  // Unlike a bufLen of 1, which yields a lone NUL, these leave no room even for that. For
  // INT32_MIN, bufLen - 1 would overflow, so it also covers a length that must be refused before
  // any subtraction.
  for (int32_t bufLen : {0, -1, INT32_MIN}) {
    // Numbers with a text and numbers without one (4 and -1) must behave alike here.
    for (int32_t infoNo : {0, 1, 2, 3, 4, -1}) {
      SCOPED_TRACE(testing::Message() << "infoNo " << infoNo << ", bufLen " << bufLen);
      char buf[8];
      memset(buf, kSentinel, sizeof buf);
      EXPECT_EQ(GetPluginInfo(infoNo, buf, bufLen), 0);
      for (char c : buf) EXPECT_EQ(c, kSentinel);
    }
  }
}

TEST_F(PluginInfoBufferTest, NullBufferGivesZero) {
  // The length offered is ample, so for numbers 0 to 3 the zero can come only from the null
  // pointer.
  for (int32_t infoNo : {0, 1, 2, 3, 4}) EXPECT_EQ(GetPluginInfo(infoNo, nullptr, 256), 0) << infoNo;
}

TEST_F(PluginInfoBufferTest, FollowsTheSettingsAtEveryCall) {
  char buf[64];
  // Relies on both supports being off when the test starts: 6 is the length of "*.PGD;" alone, and
  // the sprite piece adds another 6.
  ASSERT_EQ(GetPluginInfo(2, buf, sizeof buf), 6);
  PluginSettings.spriteSupport = true;
  EXPECT_EQ(GetPluginInfo(2, buf, sizeof buf), 12);
  EXPECT_STREQ(buf, "*.PGD;*.PSP;");
  PluginSettings.spriteSupport = false;
  EXPECT_EQ(GetPluginInfo(2, buf, sizeof buf), 6);
  // The buffer still holds the 12-character text of the previous call, so this fails unless the
  // shorter text gets its own NUL.
  EXPECT_STREQ(buf, "*.PGD;");
}

}  // namespace
