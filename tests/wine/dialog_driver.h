// Driving the real settings dialog as a user would. ConfigurationDlg runs
// modally on the test's thread; a second thread plays the user: it waits for
// the dialog (polling with a bound), clicks its controls, works the colour
// chooser through the chooser's own controls, and when the actions are done
// waits for the dialog to end, dismissing and recording every notice shown
// on the way. The user's thread never asserts; what went wrong is collected
// in `problems` for the test to check.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/wine/plugin_under_test.h"

// Control identifiers of the settings dialog, as the user finds them.
const int kInvertBox = 1001;
const int kColorButton = 1003;
const int kIconBox = 1004;
const int kSwatch = 1005;
const int kSpriteBox = 1006;

struct DialogUser {
  DWORD dialogThread;
  HWND dialog;  // the settings dialog, once it has appeared
  std::vector<std::string> problems;
};

struct NoticeSeen {
  std::wstring caption;
  std::wstring text;
  bool ownedByDialog;
  bool informationIcon;
  std::vector<int> buttons;  // identifiers of its visible buttons
};

struct DialogRun {
  int result;
  std::vector<NoticeSeen> notices;
  std::vector<std::string> problems;
};

// Calls ConfigurationDlg(owner, 1) on this thread while the user's thread
// runs `actions` on the dialog.
DialogRun RunSettingsDialog(const LoadedPlugin& plugin, HWND owner,
                            const std::function<void(DialogUser&)>& actions);

// Clicks a check box and waits until its mark has changed.
void ClickCheckBox(DialogUser& user, int id);
bool IsBoxChecked(DialogUser& user, int id);
// Presses a button of the settings dialog without waiting for its effect.
void PressButton(DialogUser& user, int id);
// A key pressed while the dialog has the focus (VK_RETURN, VK_ESCAPE).
void PressKey(DialogUser& user, WPARAM key);
void PressCloseBox(DialogUser& user);

// Polls the swatch until its whole client area shows `expected`, within the
// bound; gives the uniform colour seen last, or CLR_INVALID when the swatch
// was not of one colour.
COLORREF SwatchColorWhenPainted(DialogUser& user, COLORREF expected);

// The colour chooser, opened with the dialog's colour button.
HWND OpenColorChooser(DialogUser& user);
// The red, green and blue fields of the chooser as a COLORREF.
COLORREF ChooserFields(DialogUser& user, HWND chooser);
// Opens the chooser's custom part and types the colour into its fields.
void TypeChooserColor(DialogUser& user, HWND chooser, COLORREF color);
// The chooser's button that adds the current colour to the custom colours.
void AddCustomColor(DialogUser& user, HWND chooser);
// Clicks the first of the chooser's custom colour cells.
void ClickFirstCustomColor(DialogUser& user, HWND chooser);
// Presses the chooser's OK or Cancel and waits until it has closed.
void CloseColorChooser(DialogUser& user, HWND chooser, int button);
// Open, type, OK.
void PickColor(DialogUser& user, COLORREF color);
