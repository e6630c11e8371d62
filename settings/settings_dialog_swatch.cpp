// The colour swatch of the settings dialog: a static control whose painting
// the dialog takes over, so that it shows the colour being edited.
#include "settings/settings_dialog.h"

WNDPROC previousSwatchProc = nullptr;

LRESULT CALLBACK SwatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CallWindowProcA(previousSwatchProc, window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const PackedRgb color = static_cast<PackedRgb>(GetWindowLongPtrA(window, GWLP_USERDATA));
  HBRUSH brush = CreateSolidBrush(ToColorref(color));
  RECT area;
  GetClientRect(window, &area);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}
