// The settings dialog: the user picks the transparent colour and switches the
// inversion and the icon and sprite support; OK applies and stores them.
#pragma once

#include <stdint.h>
#include <windows.h>

#include "host/plugin_api.h"
#include "settings/plugin_settings.h"

const int kCustomColorCount = 16;

// The colour being edited while the dialog is open.
extern PackedRgb dialogColor;
// The colour chooser's custom colours: zero at load, kept from one opening of
// the dialog to the next while the library stays loaded.
extern COLORREF customColors[kCustomColorCount];
// The swatch control's own window procedure while SwatchWindowProc stands in.
extern WNDPROC previousSwatchProc;

// function 1 shows the settings dialog owned by parentWindow and gives 0 once
// it has ended; every other function gives kResultNotImplemented.
extern "C" int DRAVELLO_CALL ConfigurationDlg(HWND parentWindow, int32_t function);

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Paints the swatch in the PackedRgb kept in its GWLP_USERDATA; everything
// else goes to previousSwatchProc.
LRESULT CALLBACK SwatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
