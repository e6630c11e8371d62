// The settings dialog under Wine, driven as a user would drive it: check
// boxes clicked, colours picked through the platform's colour chooser, the
// dialog ended with OK, Enter, Cancel, Esc or its close box, and the restart
// notice read and dismissed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wine/dialog_driver.h"
#include "tests/wine/settings_fixture.h"

namespace {

// Expected colour wherever a test stores no "TC". Green is the middle byte, so the value reads the
// same whether red or blue is the low byte.
const uint32_t kGreen = 0x0000FF00u;
const wchar_t kNoticeCaption[] = L"Dravello.SPI(ﾌﾟﾗｸﾞｲﾝ)";
const wchar_t kNoticeText[] =
    L"「アイコン（PID）／スプライト（PSP）ファイル対応」の変更は\n"
    L"SUSIE を再起動するまでメニューなどの「ファイルを開く」に反映されません。\n"
    L"\n"
    L"再起動しなくても処理には反映されます。";

// The colour as "TC" stores it: blue low, red high.
uint32_t Packed(COLORREF color) {
  // A COLORREF has red in its low byte, so red and blue trade places: RGB(10, 20, 30) is
  // 0x001E140A as a COLORREF and becomes 0x000A141E here. The top byte comes out zero.
  return GetBValue(color) | (GetGValue(color) << 8) | (GetRValue(color) << 16);
}

class SettingsDialog : public SettingsFixture {};

// Both checks are EXPECTs, so the caller's own checks still run after a failure. Comparing with an
// empty list makes a failure print the problems themselves. The result must be 0 whether the
// dialog was confirmed or cancelled.
void ExpectNoProblems(const DialogRun& run) {
  EXPECT_EQ(run.problems, std::vector<std::string>{});
  EXPECT_EQ(run.result, 0);
}

// ---- Functions other than the settings dialog

int createdWindows = 0;

// A CBT hook runs before the window is created and can veto it with a nonzero result, so the
// answer of the next hook is passed on unchanged. A hook procedure gets no pointer from the test,
// hence the global counter.
LRESULT CALLBACK CountCreatedWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) ++createdWindows;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class OtherFunctions : public SettingsFixture, public testing::WithParamInterface<int32_t> {};

TEST_P(OtherFunctions, ReturnMinusOneAndShowNothing) {
  Load();
  // The hook covers the calling thread alone, which lets the procedure live in this program
  // without a module handle. A window made by another thread would not be counted.
  HHOOK hook = SetWindowsHookExA(WH_CBT, CountCreatedWindows, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // The counter outlives each parameter's test, so it starts again from zero here.
  createdWindows = 0;
  const int result = plugin.configurationDlg(nullptr, GetParam());
  // Removed right after the call, so that only windows created during configurationDlg count.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(createdWindows, 0);
}

// The value left out is 1. Its neighbours 0 and 2 are tried, a negative number, and 0x10001, whose
// low 16 bits are 1: a comparison of those bits alone would take it for 1.
INSTANTIATE_TEST_SUITE_P(Functions, OtherFunctions, testing::Values(0, 2, -1, 0x10001));

// ---- Opening

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Returns null on failure, which the caller checks; the caller also destroys the window. The
// result of the registration needs no check of its own, since without the class the creation fails
// too.
HWND CreateHostWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DravelloTestHost";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "DravelloTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST_F(SettingsDialog, RunsModallyOwnedByTheHostWindow) {
  Load();
  HWND host = CreateHostWindow();
  ASSERT_NE(host, nullptr);
  HWND owner = nullptr;
  BOOL hostEnabledWhileOpen = TRUE;
  // Owner and enabled state exist only while the dialog is open, so the callback notes them and
  // the checks follow once the dialog has closed.
  const DialogRun run = RunSettingsDialog(plugin, host, [&](DialogUser& user) {
    owner = GetWindow(user.dialog, GW_OWNER);
    hostEnabledWhileOpen = IsWindowEnabled(host);
    PressButton(user, IDCANCEL);
  });
  ExpectNoProblems(run);
  EXPECT_EQ(owner, host);
  EXPECT_FALSE(hostEnabledWhileOpen);
  // A modal dialog disables its owner while it runs; the host must be usable again afterwards.
  EXPECT_TRUE(IsWindowEnabled(host));
  DestroyWindow(host);
}

// One stored pair of "BL" and "TC" with what the open dialog must show for it. In levels, bit 1 is
// inversion, bit 2 icons and bit 4 sprites.
struct OpeningCase {
  const char* name;
  DWORD levels;
  uint32_t color;
  bool invertChecked, iconChecked, spriteChecked;
  COLORREF shown;  // on the swatch and in the chooser's fields
};

// Lets googletest name the case in a failure message instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OpeningCase& c) { return out << c.name; }

class DialogOpening : public SettingsFixture, public testing::WithParamInterface<OpeningCase> {};

TEST_P(DialogOpening, ShowsTheSettingsInForce) {
  const OpeningCase& c = GetParam();
  ASSERT_TRUE(StoreDword("BL", c.levels));
  ASSERT_TRUE(StoreDword("TC", c.color));
  Load();
  bool invert = false, icon = false, sprite = false;
  // CLR_INVALID has its top byte set, which RGB() never produces, so a colour that was not read
  // cannot pass for an expected one.
  COLORREF swatch = CLR_INVALID, chooserStart = CLR_INVALID;
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    invert = IsBoxChecked(user, kInvertBox);
    icon = IsBoxChecked(user, kIconBox);
    sprite = IsBoxChecked(user, kSpriteBox);
    swatch = SwatchColorWhenPainted(user, c.shown);
    // The chooser's starting colour is read separately from the swatch, as the two could disagree.
    // Both windows are then cancelled, so the visit picks nothing.
    HWND chooser = OpenColorChooser(user);
    chooserStart = ChooserFields(user, chooser);
    CloseColorChooser(user, chooser, IDCANCEL);
    PressButton(user, IDCANCEL);
  });
  ExpectNoProblems(run);
  EXPECT_EQ(invert, c.invertChecked);
  EXPECT_EQ(icon, c.iconChecked);
  EXPECT_EQ(sprite, c.spriteChecked);
  EXPECT_EQ(swatch, c.shown);
  EXPECT_EQ(chooserStart, c.shown);
}

// Level 6 is 2 + 4: inversion off, icons and sprites on. The colour 0x00123456 has red 0x12 in its
// high byte and so shows as RGB(0x12, 0x34, 0x56). In 0xFFFF0000 the top 0xFF is ignored and the
// next byte gives pure red.
INSTANTIATE_TEST_SUITE_P(
    StoredSettings, DialogOpening,
    testing::Values(OpeningCase{"StoredDefaults", 1, kGreen, true, false, false, RGB(0, 255, 0)},
                    OpeningCase{"AllSwitched", 6, 0x00123456u, false, true, true, RGB(0x12, 0x34, 0x56)},
                    OpeningCase{"IconsOnly", 2, 0x000000FFu, false, true, false, RGB(0, 0, 255)},
                    OpeningCase{"TopByteOfColorUnused", 4, 0xFFFF0000u, false, false, true, RGB(255, 0, 0)}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// Nothing is stored before loading, so this covers the built-in default, while the StoredDefaults
// case above reads the same green from the registry.
TEST_F(SettingsDialog, SwatchIsPureGreenByDefault) {
  Load();
  COLORREF swatch = CLR_INVALID;
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    swatch = SwatchColorWhenPainted(user, RGB(0, 255, 0));
    PressButton(user, IDCANCEL);
  });
  ExpectNoProblems(run);
  EXPECT_EQ(swatch, RGB(0, 255, 0));
}

// ---- Ending

struct Ending {
  const char* name;
  // Called as the last step of the dialog callback, so one test body can be run with each way of
  // closing the dialog. A plain function pointer is enough because the endings need nothing but
  // the user.
  void (*end)(DialogUser& user);
};

std::ostream& operator<<(std::ostream& out, const Ending& e) { return out << e.name; }

void CancelButton(DialogUser& user) { PressButton(user, IDCANCEL); }
void EscapeKey(DialogUser& user) { PressKey(user, VK_ESCAPE); }
void CloseBox(DialogUser& user) { PressCloseBox(user); }
void OkButton(DialogUser& user) { PressButton(user, IDOK); }
void EnterKey(DialogUser& user) { PressKey(user, VK_RETURN); }

std::string EndingName(const testing::TestParamInfo<Ending>& info) { return info.param.name; }

class EndingWithoutOk : public SettingsFixture, public testing::WithParamInterface<Ending> {};

// Icons on, so that a converted icon shows palette entry 4 as the dialog
// left it; a plain PGD cleared it to black before the dialog opened.
TEST_P(EndingWithoutOk, ChangesNothingAnywhere) {
  // 3 is inversion (1) plus icons (2). Nothing is stored for "TC", so the colour in force is the
  // default green.
  ASSERT_TRUE(StoreDword("BL", 3));
  Load();
  ClearTransparentEntry(plugin);
  // Changes the colour, inversion and sprite support, so that a leak of any of the three would
  // show in the checks below.
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    PickColor(user, RGB(200, 40, 10));
    ClickCheckBox(user, kInvertBox);
    ClickCheckBox(user, kSpriteBox);
    GetParam().end(user);
  });
  ExpectNoProblems(run);
  // The sprite box was changed, which brings up the restart notice when the dialog is confirmed;
  // without OK there must be none.
  EXPECT_EQ(run.notices.size(), 0u);
  EXPECT_EQ(IconTransparentEntry(plugin), 0u);
  EXPECT_EQ(ObserveSettings(plugin), SeenWith(true, kGreen, true, false));
  // The value was absent before and must stay so: leaving without OK may not even write the
  // default colour.
  EXPECT_EQ(ReadStoredValue("TC"), Absent());
  EXPECT_EQ(ReadStoredValue("BL"), DwordValue(3));
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingWithoutOk,
                         testing::Values(Ending{"CancelButton", CancelButton}, Ending{"EscapeKey", EscapeKey},
                                         Ending{"CloseBox", CloseBox}),
                         EndingName);

class EndingWithOk : public SettingsFixture, public testing::WithParamInterface<Ending> {};

// The new colour and inversion apply at once: in the next conversion, in
// palette entry 4 as the dialog leaves it, in the registry, and after a
// reload. Picking a colour drops the unused top byte of the stored one.
TEST_P(EndingWithOk, AppliesAtOnceAndStores) {
  // From 3, clearing the inversion bit leaves 2, the value expected in the registry below; icon
  // support stays on and untouched, so no notice is due.
  ASSERT_TRUE(StoreDword("BL", 3));
  ASSERT_TRUE(StoreDword("TC", 0xAB123456u));
  Load();
  ClearTransparentEntry(plugin);
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    PickColor(user, RGB(1, 2, 3));
    ClickCheckBox(user, kInvertBox);
    GetParam().end(user);
  });
  ExpectNoProblems(run);
  EXPECT_EQ(run.notices.size(), 0u);
  // Red 1 goes to the third byte and blue 3 to the lowest, giving 0x00010203. The entry was
  // cleared before the dialog opened, so the value cannot be left over from an earlier conversion.
  EXPECT_EQ(IconTransparentEntry(plugin), 0x00010203u);
  const SettingsSeen expected = SeenWith(false, 0x00010203u, true, false);
  EXPECT_EQ(ObserveSettings(plugin), expected);
  EXPECT_EQ(ReadStoredValue("TC"), DwordValue(0x00010203u));
  EXPECT_EQ(ReadStoredValue("BL"), DwordValue(2));
  // The first observation could be met from memory alone. Loading the library afresh makes it read
  // the registry, so the same result now proves that the stored values are the ones in use.
  Reload();
  EXPECT_EQ(ObserveSettings(plugin), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingWithOk,
                         testing::Values(Ending{"OkButton", OkButton}, Ending{"EnterKey", EnterKey}),
                         EndingName);

// ---- The restart notice

struct NoticeCase {
  const char* name;
  DWORD levelsBefore;
  std::vector<int> clicks;
  bool pickColor;
  size_t notices;
  DWORD levelsAfter;
};

std::ostream& operator<<(std::ostream& out, const NoticeCase& c) { return out << c.name; }

class RestartNotice : public SettingsFixture, public testing::WithParamInterface<NoticeCase> {};

TEST_P(RestartNotice, AppearsOnceWhenASupportChanged) {
  const NoticeCase& c = GetParam();
  ASSERT_TRUE(StoreDword("BL", c.levelsBefore));
  Load();
  // Every case ends with OK, as the notice belongs to confirming the dialog. The count checked
  // below is of notices seen during the whole run.
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    if (c.pickColor) PickColor(user, RGB(9, 8, 7));
    for (int box : c.clicks) ClickCheckBox(user, box);
    PressButton(user, IDOK);
  });
  ExpectNoProblems(run);
  ASSERT_EQ(run.notices.size(), c.notices);
  for (const NoticeSeen& notice : run.notices) {
    EXPECT_EQ(notice.caption, kNoticeCaption);
    EXPECT_EQ(notice.text, kNoticeText);
    EXPECT_TRUE(notice.ownedByDialog);
    EXPECT_TRUE(notice.informationIcon);
    EXPECT_EQ(notice.buttons, std::vector<int>{IDOK});
  }
  EXPECT_EQ(ReadStoredValue("BL"), DwordValue(c.levelsAfter));
  // A picked RGB(9, 8, 7) is expected as 0x00090807; otherwise "TC" was never stored and the
  // default green must still apply.
  const uint32_t color = c.pickColor ? Packed(RGB(9, 8, 7)) : kGreen;
  const DWORD after = c.levelsAfter;
  // Splits the expected level into its bits: 5 means inversion on, icons off, sprites on.
  EXPECT_EQ(ObserveSettings(plugin), SeenWith((after & 1) != 0, color, (after & 2) != 0, (after & 4) != 0));
}

// BothOn goes from 1 to 1 + 2 + 4 = 7 and still expects a single notice for two changes. IconsOff
// takes 2 from 7, leaving 5: switching a support off counts as a change too. The OnAndOffAgain
// cases return to 1 and expect none, so what matters is the state at OK compared with the start,
// not the clicks.
INSTANTIATE_TEST_SUITE_P(
    Changes, RestartNotice,
    testing::Values(NoticeCase{"NoChange", 1, {}, false, 0, 1},
                    NoticeCase{"InvertOnly", 1, {kInvertBox}, false, 0, 0},
                    NoticeCase{"ColorOnly", 1, {}, true, 0, 1},
                    NoticeCase{"IconsOn", 1, {kIconBox}, false, 1, 3},
                    NoticeCase{"SpritesOn", 1, {kSpriteBox}, false, 1, 5},
                    NoticeCase{"BothOn", 1, {kIconBox, kSpriteBox}, false, 1, 7},
                    NoticeCase{"IconsOff", 7, {kIconBox}, false, 1, 5},
                    NoticeCase{"BothOff", 7, {kIconBox, kSpriteBox}, false, 1, 1},
                    NoticeCase{"IconsOnAndOffAgain", 1, {kIconBox, kIconBox}, false, 0, 1},
                    NoticeCase{"SpritesOnAndOffAgain", 1, {kSpriteBox, kSpriteBox}, false, 0, 1}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// ---- The colour chooser and the swatch

TEST_F(SettingsDialog, SwatchAndChooserFollowThePickedColour) {
  Load();
  const COLORREF picked = RGB(200, 40, 10);
  COLORREF afterPick = CLR_INVALID, afterCancelledChooser = CLR_INVALID, reopenedAt = CLR_INVALID;
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    PickColor(user, picked);
    afterPick = SwatchColorWhenPainted(user, picked);
    HWND chooser = OpenColorChooser(user);
    reopenedAt = ChooserFields(user, chooser);
    // Types a different colour before cancelling, so that a dialog which took the chooser's fields
    // despite Cancel would be caught by the swatch and by the stored value.
    TypeChooserColor(user, chooser, RGB(5, 6, 7));
    CloseColorChooser(user, chooser, IDCANCEL);
    afterCancelledChooser = SwatchColorWhenPainted(user, picked);
    PressButton(user, IDOK);
  });
  ExpectNoProblems(run);
  EXPECT_EQ(afterPick, picked);
  EXPECT_EQ(reopenedAt, picked);
  EXPECT_EQ(afterCancelledChooser, picked);
  // 200, 40 and 10 are 0xC8, 0x28 and 0x0A, with red in the third byte.
  EXPECT_EQ(ReadStoredValue("TC"), DwordValue(0x00C8280Au));
}

// Opening the chooser and cancelling it is no pick: the stored colour goes
// back with its unused top byte, as it was read.
TEST_F(SettingsDialog, CancelledChooserKeepsTheStoredColourWhole) {
  ASSERT_TRUE(StoreDword("TC", 0xAB123456u));
  Load();
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [](DialogUser& user) {
    HWND chooser = OpenColorChooser(user);
    // Without typing another colour the test could not tell a cancelled chooser from a confirmed
    // one that changed nothing but the top byte.
    TypeChooserColor(user, chooser, RGB(5, 6, 7));
    CloseColorChooser(user, chooser, IDCANCEL);
    PressButton(user, IDOK);
  });
  ExpectNoProblems(run);
  EXPECT_EQ(ReadStoredValue("TC"), DwordValue(0xAB123456u));
}

// A custom colour added in the chooser is offered again at the next opening
// while the library stays loaded; after a reload the custom colours are all
// black again. The observable is the colour that comes back from clicking
// the first custom cell and confirming the chooser and the dialog; each
// opening starts at a different colour, so a click that missed would show.
TEST_F(SettingsDialog, CustomColoursLastWhileLoaded) {
  Load();
  const COLORREF custom = RGB(10, 20, 30);
  DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    HWND chooser = OpenColorChooser(user);
    TypeChooserColor(user, chooser, custom);
    AddCustomColor(user, chooser);
    // Both the chooser and the dialog are cancelled: the custom colour must be kept even though no
    // colour was picked.
    CloseColorChooser(user, chooser, IDCANCEL);
    PressButton(user, IDCANCEL);
  });
  ExpectNoProblems(run);
  // Shows that the cancelled run wrote nothing, so the "TC" read next can only come from the run
  // that follows.
  ASSERT_FALSE(SettingsKeyExists());

  auto takeFirstCustomColour = [](DialogUser& user) {
    HWND chooser = OpenColorChooser(user);
    ClickFirstCustomColor(user, chooser);
    CloseColorChooser(user, chooser, IDOK);
    PressButton(user, IDOK);
  };
  // "TC" is absent, so the chooser opens at green; a click that missed the cell would store green
  // instead of 0x000A141E.
  run = RunSettingsDialog(plugin, nullptr, takeFirstCustomColour);
  ExpectNoProblems(run);
  EXPECT_EQ(ReadStoredValue("TC"), DwordValue(Packed(custom)));

  Reload();
  // This time the dialog starts at the stored 0x000A141E, so reading 0 means that the click did
  // take a black cell.
  run = RunSettingsDialog(plugin, nullptr, takeFirstCustomColour);
  ExpectNoProblems(run);
  EXPECT_EQ(ReadStoredValue("TC"), DwordValue(0));
}

// The swatch's own window procedure is back in place by the time the dialog
// destroys it, on both ways out.
int swatchDestroyed = 0;
// Set by the hook below, which has no other way to report to the test.
bool swatchProcedureRestored = false;

// This hook sees a sent message before the window procedure does, so at WM_DESTROY the swatch
// still exists and can be asked for its procedure. Restored means that the window's own procedure
// equals that of its class. The code is tested first, since lParam is read as a message only for
// HC_ACTION.
LRESULT CALLBACK WatchSwatchDestruction(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_DESTROY && GetDlgCtrlID(call->hwnd) == kSwatch) {
    ++swatchDestroyed;
    swatchProcedureRestored = GetWindowLongPtrW(call->hwnd, GWLP_WNDPROC) ==
                              static_cast<LONG_PTR>(GetClassLongPtrW(call->hwnd, GCLP_WNDPROC));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class SwatchProcedure : public SettingsFixture, public testing::WithParamInterface<Ending> {};

TEST_P(SwatchProcedure, IsRestoredBeforeTheDialogEnds) {
  Load();
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchSwatchDestruction, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  swatchDestroyed = 0;
  swatchProcedureRestored = false;
  bool replacedWhileOpen = false;
  const DialogRun run = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
    HWND swatch = GetDlgItem(user.dialog, kSwatch);
    // Without this check the test would also pass if the dialog had never replaced the procedure
    // at all.
    replacedWhileOpen = GetWindowLongPtrW(swatch, GWLP_WNDPROC) !=
                        static_cast<LONG_PTR>(GetClassLongPtrW(swatch, GCLP_WNDPROC));
    GetParam().end(user);
  });
  // The hook must stay until the dialog has closed, as the destruction it watches for comes at the
  // very end.
  UnhookWindowsHookEx(hook);
  ExpectNoProblems(run);
  EXPECT_TRUE(replacedWhileOpen);
  // Exactly one destruction: zero would mean that the hook never saw the swatch and the flag below
  // says nothing.
  EXPECT_EQ(swatchDestroyed, 1);
  EXPECT_TRUE(swatchProcedureRestored);
}

INSTANTIATE_TEST_SUITE_P(Ways, SwatchProcedure,
                         testing::Values(Ending{"OkButton", OkButton}, Ending{"CancelButton", CancelButton}),
                         EndingName);

}  // namespace
