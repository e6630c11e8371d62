// ConfigurationDlg and the settings dialog's procedure. Nothing is applied
// before OK: the check boxes are read then, and the colour picked meanwhile
// waits in dialogColor.
#include "settings/settings_dialog.h"

#include <commdlg.h>

#include "settings/settings_dialog_ids.h"
#include "settings/settings_dialog_notice.h"
#include "settings/settings_store.h"

PackedRgb dialogColor = 0;
COLORREF customColors[kCustomColorCount] = {};

namespace {

const int32_t kSettingsFunction = 1;

static_assert(sizeof(void*) != 4 || sizeof(CHOOSECOLORA) == 36,
              "the 32-bit colour chooser record is 36 bytes");

void SetCheck(HWND dialog, int id, bool on) {
  SendDlgItemMessageA(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(HWND dialog, int id) {
  return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ShowOnSwatch(HWND dialog, PackedRgb color) {
  SetWindowLongPtrA(GetDlgItem(dialog, IDC_COLOR_SWATCH), GWLP_USERDATA, static_cast<LONG_PTR>(color));
}

void InitDialog(HWND dialog) {
  const PluginSettingsRecord settings = CurrentPluginSettings();
  dialogColor = settings.transparentColor;
  SetCheck(dialog, IDC_INVERT_LEVELS, settings.invertLevels);
  SetCheck(dialog, IDC_ICON_SUPPORT, settings.iconSupport);
  SetCheck(dialog, IDC_SPRITE_SUPPORT, settings.spriteSupport);
  ShowOnSwatch(dialog, dialogColor);
  HWND swatch = GetDlgItem(dialog, IDC_COLOR_SWATCH);
  previousSwatchProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(swatch, GWLP_WNDPROC));
  SetWindowLongPtrA(swatch, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SwatchWindowProc));
}

// The platform's colour chooser, starting at the colour being edited. A
// cancelled or failed chooser changes nothing.
void ChangeColor(HWND dialog) {
  CHOOSECOLORA chooser = {};
  chooser.lStructSize = sizeof(CHOOSECOLORA);
  chooser.hwndOwner = dialog;
  chooser.rgbResult = ToColorref(dialogColor);
  chooser.lpCustColors = customColors;
  chooser.Flags = CC_RGBINIT;
  if (!ChooseColorA(&chooser)) return;
  dialogColor = ToColorref(chooser.rgbResult);
  ShowOnSwatch(dialog, dialogColor);
  InvalidateRect(GetDlgItem(dialog, IDC_COLOR_SWATCH), nullptr, TRUE);
}

void EndSettingsDialog(HWND dialog) {
  SetWindowLongPtrA(GetDlgItem(dialog, IDC_COLOR_SWATCH), GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(previousSwatchProc));
  EndDialog(dialog, 1);
}

// Applies the settings at once (calls on other threads that start after this
// follow them), then tells about a restart and stores them, with the
// shared-state lock no longer held.
void ApplySettings(HWND dialog) {
  const PluginSettingsRecord old = CurrentPluginSettings();
  PluginSettingsRecord chosen;
  chosen.invertLevels = IsChecked(dialog, IDC_INVERT_LEVELS);
  chosen.transparentColor = dialogColor;
  chosen.iconSupport = IsChecked(dialog, IDC_ICON_SUPPORT);
  chosen.spriteSupport = IsChecked(dialog, IDC_SPRITE_SUPPORT);
  ApplyPluginSettings(chosen);
  if (chosen.iconSupport != old.iconSupport || chosen.spriteSupport != old.spriteSupport)
    ShowRestartNotice(dialog);
  SaveSettings(chosen);
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_CHANGE_COLOR:
      ChangeColor(dialog);
      break;
    case IDOK:
      ApplySettings(dialog);
      EndSettingsDialog(dialog);
      break;
    case IDCANCEL:
      EndSettingsDialog(dialog);
      break;
    default:
      break;
  }
  return FALSE;
}

extern "C" int DRAVELLO_CALL ConfigurationDlg(HWND parentWindow, int32_t function) {
  if (function != kSettingsFunction) return kResultNotImplemented;
  // A dialog that cannot be shown still counts as done.
  DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(IDD_SETTINGS), parentWindow, SettingsDialogProc, 0);
  return kResultSuccess;
}
