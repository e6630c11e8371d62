// Identifiers of the settings dialog and its controls, shared by the dialog
// template and the code. Plain #defines, so that the resource compiler can
// read this file too.
#pragma once

#define IDD_SETTINGS 101

#define IDC_INVERT_LEVELS 1001
#define IDC_CHANGE_COLOR 1003
#define IDC_ICON_SUPPORT 1004
#define IDC_COLOR_SWATCH 1005
#define IDC_SPRITE_SUPPORT 1006
