// The WIC decoder of PGD pictures, PID icons and PSP sprites: one frame of
// 8bppIndexed pixels with the palette the image plug-in gives them, under the
// plug-in's settings as the registry holds them when the decoder is
// initialised.
#pragma once

#include <windows.h>

// A new decoder, asked for `iid`.
HRESULT CreatePictureDecoder(REFIID iid, void** object);
