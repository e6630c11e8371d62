// The desktop's shared facts: which type a name is, the settings a name
// asks for, and how much of a picture's data must be present.
#include "file_types/file_types.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

TEST(FileTypes, NamesTellTheirType) {
  const struct {
    const char* name;
    const char* mimeType;  // null: none of ours
  } cases[] = {
      {"title.pgd", "image/x-pece-pgd"},
      {"TITLE.PGD", "image/x-pece-pgd"},
      {"a/b/icon.Pid", "image/x-pece-pid"},
      {"walk.psp", "image/x-pece-psp"},
      {"game.fpk", "application/x-pece-fpk"},
      {"game.par", "application/x-pece-par"},
      {"music.pva", "application/x-pece-pva"},
      {"pid", "image/x-pece-pid"},  // a bare extension, as Qt names formats
      {"PSP", "image/x-pece-psp"},
      {".pgd", nullptr},  // a hidden file's name, no extension
      {"title.pgdx", nullptr},
      {"titlepgd", nullptr},
      {"gd", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const FileType* type = FileTypeOfName(c.name);
    SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
    if (c.mimeType == nullptr) {
      EXPECT_EQ(type, nullptr);
    } else {
      ASSERT_NE(type, nullptr);
      EXPECT_STREQ(type->mimeType, c.mimeType);
    }
  }
}

TEST(FileTypes, NamesAskForIconsAndSpritesAlone) {
  const PictureSettings icon = PictureSettingsForName("x.PID");
  EXPECT_TRUE(icon.iconSupport);
  EXPECT_FALSE(icon.spriteSupport);
  const PictureSettings sprite = PictureSettingsForName("psp");
  EXPECT_FALSE(sprite.iconSupport);
  EXPECT_TRUE(sprite.spriteSupport);
  for (const char* name : {"x.pgd", "x.par", "x.png", "", static_cast<const char*>(nullptr)}) {
    const PictureSettings other = PictureSettingsForName(name);
    EXPECT_FALSE(other.iconSupport || other.spriteSupport);
    EXPECT_EQ(other.transparentColor, kDefaultTransparentColor);
  }
}

TEST(FileTypes, TableIsWhole) {
  int pictures = 0;
  for (const FileType& type : kFileTypes) {
    EXPECT_EQ(strlen(type.extension), 4u);
    EXPECT_NE(strstr(type.mimeType, "x-pece-"), nullptr);
    EXPECT_EQ(FileTypeOfName(type.extension + 1), &type);
    pictures += type.picture;
  }
  EXPECT_EQ(pictures, kPictureFileTypeCount);
}

// A header declaring far more pixel data than the input holds claims room
// its bytes do not justify.
TEST(FileTypes, PictureDataPresentAsksForHalfTheData) {
  const uint8_t hostile[20] = {0x50, 0x4d, 0x42, 0x50, 0x14, 0x00, 0x00, 0x00, 0x02, 0x01,
                               0xf8, 0x7f, 0xff, 0x7f, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00};
  const PictureDescription picture = DescribePicture(hostile, sizeof hostile, sizeof hostile,
                                                     kSizeOfWholeInput, DesktopPictureSettings(false, false));
  ASSERT_EQ(picture.result, kPictureOk);
  EXPECT_EQ(picture.width, 32760);
  EXPECT_EQ(picture.height, 32767);
  EXPECT_FALSE(PictureDataPresent(picture, sizeof hostile));

  PictureDescription small = picture;
  small.dataSize = 100;
  const struct {
    uint64_t inputSize;
    bool present;
  } cases[] = {{20, false}, {69, false}, {70, true}, {120, true}, {500, true}, {10, false}};
  for (const auto& c : cases) EXPECT_EQ(PictureDataPresent(small, c.inputSize), c.present) << c.inputSize;
  small.dataSize = 0;
  EXPECT_TRUE(PictureDataPresent(small, 20));
}

}  // namespace
