// The settings dialog's template as it is stored in the built DLL, read back
// field by field: every style, position, size, class, identifier and text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/plugin_under_test.h"

namespace {

const int kTemplateId = 101;
// Both the language the template is looked up in and the only one it may have.
const WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
// 0x0080 and 0x0082 are the ordinals Windows uses in templates for its Button and Static classes.
const WORD kButtonClass = 0x0080;
const WORD kStaticClass = 0x0082;
const WORD kNoId = 0xFFFF;  // the -1 of controls nothing refers to
const DWORD kControl = WS_CHILD | WS_VISIBLE;

// A name or an ordinal as templates store them: "" for none, "#n" for an
// ordinal, else the name.
typedef std::wstring NameOrOrdinal;

NameOrOrdinal Ordinal(WORD value) { return L"#" + std::to_wstring(value); }

// Reads the template's little-endian fields, never past its end.
struct TemplateReader {
  // Points into the loaded module's resource and is not owned, so it is valid only until the
  // plug-in is unloaded.
  const BYTE* bytes;
  size_t size;
  // Alignment and skipped bytes may push it beyond `size`; the next read then reports the overrun.
  size_t at;
  // Once set it stays set: a failed read does not advance, so the reads after it fail too and give
  // 0.
  bool overrun;
};

WORD ReadWord(TemplateReader& reader) {
  if (reader.at + 2 > reader.size) {
    reader.overrun = true;
    return 0;
  }
  const WORD value = static_cast<WORD>(reader.bytes[reader.at] | (reader.bytes[reader.at + 1] << 8));
  reader.at += 2;
  return value;
}

DWORD ReadDword(TemplateReader& reader) {
  // The low word is stored first and read in a statement of its own, because C++ leaves open which
  // operand of | is evaluated first.
  const DWORD low = ReadWord(reader);
  return low | (static_cast<DWORD>(ReadWord(reader)) << 16);
}

std::wstring ReadString(TemplateReader& reader) {
  std::wstring text;
  // A failed read gives 0 as well, so a string without its terminator still ends the loop. The
  // terminator is consumed.
  for (WORD unit = ReadWord(reader); unit != 0 && !reader.overrun; unit = ReadWord(reader))
    text += static_cast<wchar_t>(unit);
  return text;
}

NameOrOrdinal ReadNameOrOrdinal(TemplateReader& reader) {
  const size_t start = reader.at;
  const WORD first = ReadWord(reader);
  // 0xFFFF announces an ordinal in the next word: FFFF 0080 gives "#128". Any other word is
  // already the first character, or the terminator of an empty string, so the reader goes back and
  // reads it as text.
  if (first == 0xFFFF) return Ordinal(ReadWord(reader));
  reader.at = start;
  return ReadString(reader);
}

// Rounds up to a multiple of 4 counted from the template's start: 70 becomes 72, and 72 stays.
void AlignToDword(TemplateReader& reader) { reader.at = (reader.at + 3) & ~static_cast<size_t>(3); }

struct ControlTemplate {
  DWORD style;
  DWORD extendedStyle;
  short x, y, cx, cy;
  WORD id;
  NameOrOrdinal controlClass;
  NameOrOrdinal text;
  // The length of the creation data; the data itself is skipped, not compared.
  WORD extraBytes;
};

bool operator==(const ControlTemplate& a, const ControlTemplate& b) {
  return a.style == b.style && a.extendedStyle == b.extendedStyle && a.x == b.x && a.y == b.y &&
         a.cx == b.cx && a.cy == b.cy && a.id == b.id && a.controlClass == b.controlClass &&
         a.text == b.text && a.extraBytes == b.extraBytes;
}

// The text is printed as UTF-16 units in hexadecimal, because a narrow stream would lose the
// Japanese characters; a failed comparison then shows the exact code points.
std::ostream& operator<<(std::ostream& out, const ControlTemplate& control) {
  char head[160];
  snprintf(head, sizeof head, "{id %u, style %08lX, ex %08lX, at %d,%d size %dx%d, extra %u, class ",
           control.id, control.style, control.extendedStyle, control.x, control.y, control.cx, control.cy,
           control.extraBytes);
  out << head;
  for (wchar_t c : control.controlClass) out << static_cast<char>(c < 128 ? c : '?');
  out << ", text";
  char unit[8];
  for (wchar_t c : control.text) {
    snprintf(unit, sizeof unit, " %04X", static_cast<unsigned>(c));
    out << unit;
  }
  return out << "}";
}

struct DialogTemplate {
  DWORD style;
  DWORD extendedStyle;
  // The count the header claims; `controls` ends up shorter if the template runs out first.
  WORD controlCount;
  short x, y, cx, cy;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::wstring caption;
  WORD pointSize;
  std::wstring font;
  std::vector<ControlTemplate> controls;
};

// Reads the fields strictly in their stored order, since each position depends on the length of
// the strings before it. The caller must check `overrun` afterwards, as a truncated template still
// yields a partly filled result.
DialogTemplate ParseTemplate(TemplateReader& reader) {
  DialogTemplate dialog{};
  dialog.style = ReadDword(reader);
  dialog.extendedStyle = ReadDword(reader);
  dialog.controlCount = ReadWord(reader);
  dialog.x = static_cast<short>(ReadWord(reader));
  dialog.y = static_cast<short>(ReadWord(reader));
  dialog.cx = static_cast<short>(ReadWord(reader));
  dialog.cy = static_cast<short>(ReadWord(reader));
  dialog.menu = ReadNameOrOrdinal(reader);
  dialog.windowClass = ReadNameOrOrdinal(reader);
  dialog.caption = ReadString(reader);
  // Point size and font name are stored only with this style; reading them without it would shift
  // the controls.
  if (dialog.style & DS_SETFONT) {
    dialog.pointSize = ReadWord(reader);
    dialog.font = ReadString(reader);
  }
  // Stops at an overrun, so a wrong count cannot go on adding empty controls.
  for (WORD i = 0; i < dialog.controlCount && !reader.overrun; ++i) {
    // Each control begins on a 4-byte boundary, wherever the strings before it ended.
    AlignToDword(reader);
    ControlTemplate control{};
    control.style = ReadDword(reader);
    control.extendedStyle = ReadDword(reader);
    control.x = static_cast<short>(ReadWord(reader));
    control.y = static_cast<short>(ReadWord(reader));
    control.cx = static_cast<short>(ReadWord(reader));
    control.cy = static_cast<short>(ReadWord(reader));
    control.id = ReadWord(reader);
    control.controlClass = ReadNameOrOrdinal(reader);
    control.text = ReadNameOrOrdinal(reader);
    control.extraBytes = ReadWord(reader);
    reader.at += control.extraBytes;
    dialog.controls.push_back(control);
  }
  return dialog;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  // The LONG_PTR carries the address of the caller's vector; TRUE asks for the next language.
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

class SettingsTemplate : public testing::Test {
 protected:
  void SetUp() override {
    plugin = LoadPlugin();
    ASSERT_NE(plugin.module, nullptr) << pluginPath;
    HRSRC resource = FindResourceExA(plugin.module, RT_DIALOG, MAKEINTRESOURCEA(kTemplateId), kJapanese);
    ASSERT_NE(resource, nullptr);
    HGLOBAL loaded = LoadResource(plugin.module, resource);
    ASSERT_NE(loaded, nullptr);
    reader = TemplateReader{static_cast<const BYTE*>(LockResource(loaded)),
                            SizeofResource(plugin.module, resource), 0, false};
    ASSERT_NE(reader.bytes, nullptr);
    dialog = ParseTemplate(reader);
    ASSERT_FALSE(reader.overrun) << "the template ends before its last field";
  }

  void TearDown() override { UnloadPlugin(&plugin); }

  LoadedPlugin plugin{};
  TemplateReader reader{};
  DialogTemplate dialog{};
};

TEST_F(SettingsTemplate, IsTheOnlyDialog101AndJapanese) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(plugin.module, RT_DIALOG, MAKEINTRESOURCEA(kTemplateId), CollectLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::vector<WORD>{kJapanese});
}

TEST_F(SettingsTemplate, DialogFrameCaptionAndFont) {
  EXPECT_EQ(dialog.style,
            static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(dialog.extendedStyle, 0u);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 187);
  EXPECT_EQ(dialog.cy, 161);
  EXPECT_EQ(dialog.menu, L"");
  EXPECT_EQ(dialog.windowClass, L"");
  // Two blanks before the version, which is the project's one version.
  EXPECT_EQ(dialog.caption, L"Dravello 設定  v" DRAVELLO_VERSION);
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.font, L"ＭＳ Ｐゴシック");
}

TEST_F(SettingsTemplate, ControlsInTabOrder) {
  const NameOrOrdinal button = Ordinal(kButtonClass);
  const NameOrOrdinal label = Ordinal(kStaticClass);
  // Windows moves the focus in the order of the template, so the position in this list matters as
  // much as the values. Each row gives style, extended style, x, y, width, height, identifier,
  // class, text and extra bytes.
  const std::vector<ControlTemplate> expected = {
      {kControl | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 130, 140, 50, 14, IDOK, button, L"OK", 0},
      {kControl | BS_GROUPBOX, 0, 7, 0, 173, 130, kNoId, button, L"", 0},
      {kControl | SS_BLACKRECT | SS_SUNKEN, 0, 14, 15, 14, 14, 1005, label, L"", 0},
      {kControl | BS_PUSHBUTTON | WS_TABSTOP, 0, 33, 13, 54, 16, 1003, button, L"透明色の変更", 0},
      {kControl | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 20, 45, 63, 10, 1001, button, L"0～3 を反転表示", 0},
      {kControl | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 20, 63, 115, 8, 1004, button,
       L"アイコン（PID）ファイル対応", 0},
      {kControl | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 20, 79, 115, 8, 1006, button,
       L"スプライト（PSP）ファイル対応", 0},
      {kControl | SS_LEFT | WS_GROUP, 0, 30, 96, 143, 28, kNoId, label,
       L"PID と PSP "
       L"ファイルにはフォーマット識別情報が無い為、環境により、他のプラグインと競合する場合があります。",
       0},
      {kControl | BS_PUSHBUTTON | WS_TABSTOP, 0, 74, 140, 50, 14, IDCANCEL, button, L"ｷｬﾝｾﾙ", 0},
  };
  EXPECT_EQ(dialog.controlCount, expected.size());
  ASSERT_EQ(dialog.controls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(dialog.controls[i], expected[i]) << "control " << i;
  EXPECT_EQ(reader.at, reader.size) << "bytes after the last control";
}

TEST_F(SettingsTemplate, FullWidthCharactersAreTheJapaneseCodePoints) {
  // The characters that look alike in other code pages, by their code points.
  ASSERT_EQ(dialog.controls.size(), 9u);
  // Windows maps the code page 932 tilde 81 60 to U+FF5E, while other tables give U+301C, which
  // looks much the same.
  EXPECT_EQ(dialog.controls[4].text[1], 0xFF5E);  // FULLWIDTH TILDE
  EXPECT_EQ(dialog.controls[5].text[4], 0xFF08);  // FULLWIDTH LEFT PARENTHESIS
  EXPECT_EQ(dialog.controls[8].text[0], 0xFF77);  // HALFWIDTH KATAKANA KI
  EXPECT_EQ(dialog.font[0], 0xFF2D);              // FULLWIDTH LATIN CAPITAL M
}

}  // namespace
