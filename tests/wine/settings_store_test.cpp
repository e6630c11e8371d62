// The settings as the library reads them from the registry when it is
// loaded, shown where a user meets them, and what confirming the settings
// dialog writes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/wine/dialog_driver.h"
#include "tests/wine/settings_fixture.h"

namespace {

// The colour in force when "TC" is absent or rejected.
const uint32_t kGreen = 0x0000FF00u;

typedef std::vector<std::pair<std::string, StoredValue>> StoredValues;

class SettingsStore : public SettingsFixture {};

// The type and the bytes need not fit each other, which is how the cases below store malformed
// values.
StoredValue Raw(DWORD type, const std::vector<BYTE>& data) { return StoredValue{true, type, data}; }

// A whole "BL", read the way the library reads it.
SettingsSeen SeenFromStored(DWORD levels, uint32_t color) {
  // Bit 0 inverts, bit 1 turns icons on and bit 2 sprites: 6 is binary 110, so icons and sprites
  // without inversion. Higher bits have no effect.
  return SeenWith((levels & 1) != 0, color, (levels & 2) != 0, (levels & 4) != 0);
}

struct LoadCase {
  const char* name;
  // True puts an unrelated value under the key first, so that the key exists while "BL" and "TC"
  // do not.
  bool keyExists;
  StoredValues values;
  SettingsSeen expected;
};

std::ostream& operator<<(std::ostream& out, const LoadCase& c) { return out << c.name; }

class SettingsLoad : public SettingsFixture, public testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, ShowsInInformationRecognitionAndPictures) {
  const LoadCase& c = GetParam();
  if (c.keyExists) {
    ASSERT_TRUE(StoreValue("unrelated", REG_DWORD, DwordValue(0).data));
  }
  // The values must be in place before Load, because the library does not look at the registry
  // again afterwards.
  StoreSettings(c.values);
  Load();
  EXPECT_EQ(ObserveSettings(plugin), c.expected);
}

// Read as a little-endian REG_DWORD these bytes would be the valid colour 0x00123456, so a case
// that stores them under another type is rejected for its type alone.
const std::vector<BYTE> kColorBytes = {0x56, 0x34, 0x12, 0x00};

// Each value is judged by itself: a "TC" of the wrong type or size falls back to green while a
// good "BL" beside it still counts, and the other way round. 0xFFFFFFFE has bit 0 clear and bits 1
// and 2 set, so it shows like 6. The names end up in the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    RegistryStates, SettingsLoad,
    testing::Values(
        LoadCase{"NoKey", false, {}, SeenWithDefaults()},
        LoadCase{"KeyWithoutValues", true, {}, SeenWithDefaults()},
        LoadCase{"LevelsAllOff", false, {{"BL", DwordValue(0)}}, SeenWith(false, kGreen, false, false)},
        LoadCase{"LevelsIconsOnly", false, {{"BL", DwordValue(2)}}, SeenWith(false, kGreen, true, false)},
        LoadCase{"LevelsSpritesOnly", false, {{"BL", DwordValue(4)}}, SeenWith(false, kGreen, false, true)},
        LoadCase{"LevelsSix", false, {{"BL", DwordValue(6)}}, SeenWith(false, kGreen, true, true)},
        LoadCase{"LevelsHighBitsIgnored",
                 false,
                 {{"BL", DwordValue(0xFFFFFFFEu)}},
                 SeenWith(false, kGreen, true, true)},
        LoadCase{"ColorWithoutLevels",
                 false,
                 {{"TC", DwordValue(0x00123456u)}},
                 SeenWith(true, 0x00123456u, false, false)},
        LoadCase{"ColorTopByteUnused",
                 false,
                 {{"TC", DwordValue(0xAB123456u)}},
                 SeenWith(true, 0x00123456u, false, false)},
        LoadCase{"ColorAsString", false, {{"TC", Raw(REG_SZ, {'a', 'b', 'c', 0})}}, SeenWithDefaults()},
        LoadCase{"ColorAsBinary", false, {{"TC", Raw(REG_BINARY, kColorBytes)}}, SeenWithDefaults()},
        LoadCase{"ColorAsQword",
                 false,
                 {{"TC", Raw(REG_QWORD, {0x56, 0x34, 0x12, 0, 0, 0, 0, 0})}},
                 SeenWithDefaults()},
        LoadCase{"ColorAsBigEndianDword",
                 false,
                 {{"TC", Raw(REG_DWORD_BIG_ENDIAN, kColorBytes)}},
                 SeenWithDefaults()},
        LoadCase{"ColorAsShortDword", false, {{"TC", Raw(REG_DWORD, {0x56, 0x34})}}, SeenWithDefaults()},
        LoadCase{
            "LevelsAsQword", false, {{"BL", Raw(REG_QWORD, {6, 0, 0, 0, 0, 0, 0, 0})}}, SeenWithDefaults()},
        LoadCase{"BadColorGoodLevels",
                 false,
                 {{"TC", Raw(REG_BINARY, kColorBytes)}, {"BL", DwordValue(6)}},
                 SeenWith(false, kGreen, true, true)},
        LoadCase{"GoodColorBadLevels",
                 false,
                 {{"TC", DwordValue(0x00123456u)}, {"BL", Raw(REG_BINARY, {6, 0, 0, 0})}},
                 SeenWith(true, 0x00123456u, false, false)}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsStore, RegistryIsReadOnlyAtLoad) {
  Load();
  // These writes come after the load, so the first observation must still show the defaults; only
  // Reload brings them in.
  ASSERT_TRUE(StoreDword("BL", 6));
  ASSERT_TRUE(StoreDword("TC", 0x00123456u));
  EXPECT_EQ(ObserveSettings(plugin), SeenWithDefaults());
  Reload();
  EXPECT_EQ(ObserveSettings(plugin), SeenWith(false, 0x00123456u, true, true));
}

// What is stored before the dialog opens, and the exact type and bytes of "TC" and "BL" expected
// after OK.
struct SaveCase {
  const char* name;
  StoredValues before;
  StoredValue color;
  StoredValue levels;
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

class SettingsSave : public SettingsFixture, public testing::WithParamInterface<SaveCase> {};

// Joins up to four little-endian bytes: 56 34 12 AB gives 0xAB123456. Missing bytes count as zero
// and the type is not looked at.
DWORD AsDword(const StoredValue& value) {
  DWORD result = 0;
  for (size_t i = 0; i < value.data.size() && i < 4; ++i)
    result |= static_cast<DWORD>(value.data[i]) << (8 * i);
  return result;
}

// OK without any change still writes both values, as 4-byte REG_DWORDs, and
// nothing else; the next load reads them back.
TEST_P(SettingsSave, OkWritesBothValues) {
  const SaveCase& c = GetParam();
  StoreSettings(c.before);
  Load();
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [](DialogUser& user) { PressButton(user, IDOK); });
  EXPECT_EQ(run.problems, std::vector<std::string>{});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.notices.size(), 0u);
  EXPECT_EQ(ReadStoredValue("TC"), c.color);
  EXPECT_EQ(ReadStoredValue("BL"), c.levels);
  std::vector<std::string> names = StoredValueNames();
  // The registry promises no order of its value names, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BL", "TC"}));
  Reload();
  EXPECT_EQ(ObserveSettings(plugin), SeenFromStored(AsDword(c.levels), AsDword(c.color)));
}

// OK writes the settings in force, not the old bytes: with no key that is green and 1, inversion
// alone. Unknown bits of "BL" are dropped, so 0xFFFFFFFE becomes 6, whereas the unused top byte of
// "TC" survives as 0xAB. Malformed colours are replaced by green.
INSTANTIATE_TEST_SUITE_P(
    RegistryStates, SettingsSave,
    testing::Values(
        SaveCase{"NoKey", {}, DwordValue(kGreen), DwordValue(1)},
        SaveCase{"LevelsSix", {{"BL", DwordValue(6)}}, DwordValue(kGreen), DwordValue(6)},
        SaveCase{"InvertAndSprites", {{"BL", DwordValue(5)}}, DwordValue(kGreen), DwordValue(5)},
        SaveCase{
            "LevelsHighBitsCleared", {{"BL", DwordValue(0xFFFFFFFEu)}}, DwordValue(kGreen), DwordValue(6)},
        SaveCase{
            "ColorTopByteKept", {{"TC", DwordValue(0xAB123456u)}}, DwordValue(0xAB123456u), DwordValue(1)},
        SaveCase{"ColorOfWrongTypeReplaced",
                 {{"TC", Raw(REG_SZ, {'a', 'b', 'c', 0})}},
                 DwordValue(kGreen),
                 DwordValue(1)},
        SaveCase{"ColorOfWrongSizeReplaced",
                 {{"TC", Raw(REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8})}},
                 DwordValue(kGreen),
                 DwordValue(1)}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A settings key that cannot be created: a volatile parent key takes no
// lasting child. The dialog still ends, and its settings stay in force.
TEST_F(SettingsStore, UnwritableKeyKeepsNewSettingsInForce) {
  HKEY parent = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Larkmoor\\Susie\\Plug-in", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  // Closing the handle leaves the volatile key in place for the dialog to run into.
  RegCloseKey(parent);
  Load();
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [](DialogUser& user) {
    // Sprites are off by default, so this click turns them on and makes the new settings differ
    // from the defaults.
    ClickCheckBox(user, kSpriteBox);
    PressButton(user, IDOK);
  });
  EXPECT_EQ(run.problems, std::vector<std::string>{});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.notices.size(), 1u);
  EXPECT_FALSE(SettingsKeyExists());
  // Observed without a reload, since nothing was stored: the settings can come only from the
  // library's memory.
  EXPECT_EQ(ObserveSettings(plugin), SeenWith(true, kGreen, false, true));
}

}  // namespace
