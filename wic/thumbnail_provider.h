// Explorer's thumbnail handler of the pictures and the packs: the shared
// thumbnail maker's picture, as a 32-bit top-down bitmap with alpha.
#pragma once

#include <windows.h>

// A new thumbnail handler, asked for `iid`.
HRESULT CreateThumbnailProvider(REFIID iid, void** object);
