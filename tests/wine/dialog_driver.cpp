/*
 * Runs a modal dialog on the calling thread while a second thread finds that thread's windows by
 * polling and works them with window messages. RunSettingsDialog starts PlayUser, which waits for
 * the dialog, runs the caller's actions, then records notices until the dialog ends or, once a
 * problem is noted, cancels what is open. Messages are sent with a time bound where the outcome is
 * needed at once, and posted where the click may open or close a window. Until the join, the
 * DialogUser and the notices belong to the second thread; the atomic `ended` tells it that the
 * dialog has returned.
 */
#include "tests/wine/dialog_driver.h"

#include <colordlg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <thread>

namespace {

// How long a window may take to come or go. Generous: a loaded machine (eight
// threads calling the plug-in beside the dialog, other tests running) slows
// Wine's window creation down by far more than its usual tenth of a second.
const DWORD kPatienceMs = 30000;
const DWORD kPollMs = 10;

void Problem(DialogUser& user, const std::string& what) { user.problems.push_back(what); }

bool HasClass(HWND window, const char* name) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  return strcmp(className, name) == 0;
}

// Windows gives this class to ordinary dialog boxes and message boxes alike, so the two tests
// below tell them apart by a control only one of them has.
bool IsDialogBox(HWND window) { return HasClass(window, "#32770") && IsWindowVisible(window); }
bool IsSettingsDialog(HWND window) { return IsDialogBox(window) && GetDlgItem(window, kSwatch) != nullptr; }
bool IsColorChooser(HWND window) { return IsDialogBox(window) && GetDlgItem(window, COLOR_RED) != nullptr; }

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

std::vector<HWND> ThreadWindows(DWORD thread) {
  std::vector<HWND> windows;
  EnumThreadWindows(thread, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Lists the windows afresh on each poll and looks at least once. The unsigned difference survives
// the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
HWND WaitForWindow(DWORD thread, bool (*wanted)(HWND)) {
  const DWORD start = GetTickCount();
  do {
    for (HWND window : ThreadWindows(thread)) {
      if (wanted(window)) return window;
    }
    Sleep(kPollMs);
  } while (GetTickCount() - start < kPatienceMs);
  return nullptr;
}

// A hidden window counts as gone, even if its handle is still valid.
bool WaitUntilGone(HWND window) {
  const DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start >= kPatienceMs) return false;
    Sleep(kPollMs);
  }
  return true;
}

// A message the dialog's thread handles before the call returns, within the
// bound.
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr) {
  DWORD_PTR ignored = 0;
  // Zero means failure or time-out. The message's own answer goes to `result`, so an answer of 0
  // is not taken for a failure.
  return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kPatienceMs,
                             result != nullptr ? result : &ignored) != 0;
}

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM windows) { return CollectWindow(window, windows); }

// Holds descendants at every depth, not just direct children.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

NoticeSeen ReadNotice(HWND notice, HWND dialog) {
  NoticeSeen seen;
  seen.caption = WindowText(notice);
  seen.ownedByDialog = GetWindow(notice, GW_OWNER) == dialog;
  seen.informationIcon = false;
  // With a null instance this gives the shared system icon, so comparing handles is enough to
  // recognise it, and it must not be destroyed.
  HICON information = LoadIconA(nullptr, IDI_INFORMATION);
  for (HWND child : Children(notice)) {
    if (!IsWindowVisible(child)) continue;
    if (HasClass(child, "Button")) seen.buttons.push_back(GetDlgCtrlID(child));
    if (!HasClass(child, "Static")) continue;
    // Stays 0 for a static control that holds text instead of an icon.
    DWORD_PTR icon = 0;
    SendWithin(child, STM_GETICON, 0, 0, &icon);
    if (icon != 0 && reinterpret_cast<HICON>(icon) == information) seen.informationIcon = true;
    const std::wstring text = WindowText(child);
    if (!text.empty()) seen.text += text;
  }
  return seen;
}

bool Seen(const std::vector<HWND>& handled, HWND window) {
  for (HWND done : handled) {
    if (done == window) return true;
  }
  return false;
}

// Records and dismisses every notice until the dialog has ended.
void WaitForEnd(DialogUser& user, const std::atomic<bool>& ended, std::vector<NoticeSeen>* notices) {
  // Dismissal is only posted, so a notice may still be open at the next poll; this list keeps it
  // from being recorded and clicked twice.
  std::vector<HWND> handled;
  const DWORD start = GetTickCount();
  while (!ended) {
    // The bound covers the whole wait and does not start again with each notice.
    if (GetTickCount() - start >= kPatienceMs) {
      Problem(user, "the settings dialog did not end");
      return;
    }
    for (HWND window : ThreadWindows(user.dialogThread)) {
      // Whatever dialog box is neither the settings dialog nor the chooser is taken for a notice.
      if (!IsDialogBox(window) || window == user.dialog || IsColorChooser(window) || Seen(handled, window))
        continue;
      handled.push_back(window);
      notices->push_back(ReadNotice(window, user.dialog));
      HWND ok = GetDlgItem(window, IDOK);
      if (ok != nullptr) {
        PostMessageA(ok, BM_CLICK, 0, 0);
      } else {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      }
    }
    Sleep(kPollMs);
  }
}

// Closes whatever is still open, so that ConfigurationDlg returns and the
// test can report what went wrong.
void Rescue(DialogUser& user, const std::atomic<bool>& ended) {
  const DWORD start = GetTickCount();
  while (!ended && GetTickCount() - start < kPatienceMs) {
    for (HWND window : ThreadWindows(user.dialogThread)) {
      // The class alone decides here, so a dialog that is not visible is cancelled too. The round
      // repeats every 50 * 10 = 500 ms to reach windows that open later.
      if (HasClass(window, "#32770")) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    }
    Sleep(50 * kPollMs);
  }
}

void PlayUser(DialogUser& user, const std::function<void(DialogUser&)>& actions,
              const std::atomic<bool>& ended, std::vector<NoticeSeen>* notices) {
  user.dialog = WaitForWindow(user.dialogThread, IsSettingsDialog);
  if (user.dialog == nullptr) {
    Problem(user, "the settings dialog did not appear");
    return;
  }
  actions(user);
  // After a failed action nothing may have told the dialog to close, so the wait is skipped.
  // WaitForEnd can add a problem itself, hence the second look at the list.
  if (user.problems.empty()) WaitForEnd(user, ended, notices);
  if (!user.problems.empty()) Rescue(user, ended);
}

// Records a missing control itself, so callers need only stop on null.
HWND Control(DialogUser& user, HWND parent, int id) {
  HWND control = GetDlgItem(parent, id);
  if (control == nullptr) Problem(user, "control " + std::to_string(id) + " not found");
  return control;
}

void TypeInto(DialogUser& user, HWND field, int value) {
  const std::string text = std::to_string(value);
  // 0 to -1 selects the whole field, so the number replaces the old text instead of being inserted
  // into it.
  if (!SendWithin(field, EM_SETSEL, 0, -1) ||
      !SendWithin(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str())))
    Problem(user, "the chooser did not take the typed colour");
}

// An empty field reads as 0.
int FieldValue(HWND field) {
  char text[16] = {};
  GetWindowTextA(field, text, sizeof text);
  return atoi(text);
}

COLORREF UniformSwatchColor(HWND swatch) {
  RECT area;
  GetClientRect(swatch, &area);
  // The centre and the four corners stand for the whole area. Right and bottom are exclusive: 40
  // by 20 gives (20,10), (0,0), (39,0), (0,19) and (39,19).
  const POINT points[] = {{area.right / 2, area.bottom / 2},
                          {0, 0},
                          {area.right - 1, 0},
                          {0, area.bottom - 1},
                          {area.right - 1, area.bottom - 1}};
  HDC dc = GetDC(swatch);
  const COLORREF first = GetPixel(dc, points[0].x, points[0].y);
  COLORREF color = first;
  for (const POINT& point : points) {
    // GetPixel gives CLR_INVALID for a clipped point, so a partly covered swatch does not pass as
    // uniform.
    if (GetPixel(dc, point.x, point.y) != first) color = CLR_INVALID;
  }
  ReleaseDC(swatch, dc);
  return color;
}

}  // namespace

DialogRun RunSettingsDialog(const LoadedPlugin& plugin, HWND owner,
                            const std::function<void(DialogUser&)>& actions) {
  DialogRun run{};
  DialogUser user{GetCurrentThreadId(), nullptr, {}};
  std::atomic<bool> ended(false);
  std::thread userThread([&] { PlayUser(user, actions, ended, &run.notices); });
  // -2 marks a plug-in without the function. The second thread then still waits its full bound for
  // a dialog and records that none appeared.
  run.result = plugin.configurationDlg != nullptr ? plugin.configurationDlg(owner, 1) : -2;
  // Must come before the join, because WaitForEnd and Rescue otherwise run until their bounds.
  ended = true;
  userThread.join();
  // Read only after the join, since the other thread fills the list without a lock.
  run.problems = user.problems;
  return run;
}

void ClickCheckBox(DialogUser& user, int id) {
  HWND box = Control(user, user.dialog, id);
  if (box == nullptr) return;
  const bool before = IsBoxChecked(user, id);
  // The sent click returns after the box has handled it, so the mark can be read at once.
  if (!SendWithin(box, BM_CLICK, 0, 0) || IsBoxChecked(user, id) == before)
    Problem(user, "check box " + std::to_string(id) + " did not change");
}

// A box that is missing or does not answer reads as unchecked, with a problem recorded.
bool IsBoxChecked(DialogUser& user, int id) {
  DWORD_PTR state = 0;
  HWND box = Control(user, user.dialog, id);
  if (box != nullptr && !SendWithin(box, BM_GETCHECK, 0, 0, &state))
    Problem(user, "check box " + std::to_string(id) + " did not answer");
  return state == BST_CHECKED;
}

void PressButton(DialogUser& user, int id) {
  HWND button = Control(user, user.dialog, id);
  // Posted, because a sent click on a button that opens a modal window would not return until that
  // window closed.
  if (button != nullptr) PostMessageA(button, BM_CLICK, 0, 0);
}

void PressKey(DialogUser& user, WPARAM key) {
  // A dialog's message loop turns Enter and Escape into commands, and it sees only posted
  // messages; a sent key would bypass it.
  PostMessageA(user.dialog, WM_KEYDOWN, key, 0);
  PostMessageA(user.dialog, WM_KEYUP, key, 0);
}

void PressCloseBox(DialogUser& user) { PostMessageA(user.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

COLORREF SwatchColorWhenPainted(DialogUser& user, COLORREF expected) {
  HWND swatch = Control(user, user.dialog, kSwatch);
  if (swatch == nullptr) return CLR_INVALID;
  COLORREF seen = CLR_INVALID;
  const DWORD start = GetTickCount();
  do {
    // Painting can lag behind the change of colour, so an early look may still find the old one.
    seen = UniformSwatchColor(swatch);
    if (seen == expected) break;
    Sleep(kPollMs);
  } while (GetTickCount() - start < kPatienceMs);
  return seen;
}

// On failure the null result can be passed on: the functions that type, add, click and close
// return at once, adding no further problem.
HWND OpenColorChooser(DialogUser& user) {
  PressButton(user, kColorButton);
  HWND chooser = WaitForWindow(user.dialogThread, IsColorChooser);
  if (chooser == nullptr) Problem(user, "the colour chooser did not appear");
  return chooser;
}

COLORREF ChooserFields(DialogUser& user, HWND chooser) {
  HWND red = Control(user, chooser, COLOR_RED);
  HWND green = Control(user, chooser, COLOR_GREEN);
  HWND blue = Control(user, chooser, COLOR_BLUE);
  if (red == nullptr || green == nullptr || blue == nullptr) return CLR_INVALID;
  // Red is the low byte: fields 18, 52 and 86 give 0x563412. The top byte is 0, so no real colour
  // equals CLR_INVALID.
  return RGB(FieldValue(red), FieldValue(green), FieldValue(blue));
}

void TypeChooserColor(DialogUser& user, HWND chooser, COLORREF color) {
  if (chooser == nullptr) return;
  HWND custom = Control(user, chooser, COLOR_MIX);
  if (custom == nullptr || !SendWithin(custom, BM_CLICK, 0, 0)) return;
  const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
  const int values[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  for (int i = 0; i < 3; ++i) {
    HWND field = Control(user, chooser, ids[i]);
    if (field != nullptr) TypeInto(user, field, values[i]);
  }
  // Read back after all three, so a field that changed while a later one was typed is caught too.
  // `color` needs a top byte of 0 to match.
  if (ChooserFields(user, chooser) != color)
    Problem(user, "the chooser's fields do not show the typed colour");
}

void AddCustomColor(DialogUser& user, HWND chooser) {
  if (chooser == nullptr) return;
  HWND add = Control(user, chooser, COLOR_ADD);
  if (add != nullptr && !SendWithin(add, BM_CLICK, 0, 0))
    Problem(user, "the chooser's add button did not answer");
}

void ClickFirstCustomColor(DialogUser& user, HWND chooser) {
  if (chooser == nullptr) return;
  HWND cells = Control(user, chooser, COLOR_CUSTOM1);
  if (cells == nullptr) return;
  // Two rows of eight cells; the middle of the first one.
  RECT area;
  GetClientRect(cells, &area);
  // In an area of 160 by 40 a cell is 20 by 20, and its middle is (160 / 16, 40 / 4) = (10, 10).
  POINT point = {area.right / 16, area.bottom / 4};
  // The click goes to the chooser's window, so the point must be in its client coordinates.
  MapWindowPoints(cells, chooser, &point, 1);
  const LPARAM where = MAKELPARAM(point.x, point.y);
  if (!SendWithin(chooser, WM_LBUTTONDOWN, MK_LBUTTON, where) || !SendWithin(chooser, WM_LBUTTONUP, 0, where))
    Problem(user, "the chooser did not take the click");
}

void CloseColorChooser(DialogUser& user, HWND chooser, int button) {
  if (chooser == nullptr) return;
  HWND control = Control(user, chooser, button);
  if (control == nullptr) return;
  PostMessageA(control, BM_CLICK, 0, 0);
  // Without this wait the next action could still meet the old chooser.
  if (!WaitUntilGone(chooser)) Problem(user, "the colour chooser did not close");
}

// May return before the swatch is repainted; SwatchColorWhenPainted waits for that.
void PickColor(DialogUser& user, COLORREF color) {
  HWND chooser = OpenColorChooser(user);
  TypeChooserColor(user, chooser, color);
  CloseColorChooser(user, chooser, IDOK);
}
