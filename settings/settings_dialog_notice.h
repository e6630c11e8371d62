// The one message the user ever sees: after a change of the icon or sprite
// support, the host's open-file menus keep the old filter until the host is
// restarted.
#pragma once

#include <windows.h>

// Shows the notice, owned by `owner`, and waits until the user closes it.
void ShowRestartNotice(HWND owner);
