#pragma once

#include <stdint.h>

#include "host/plugin_api.h"
#include "platform/platform.h"

// GetPicture for a file named either way: `fileName` for file input (bits
// 0-2 of `flag` zero), `memory` and its size `len` otherwise.
int GetPictureFrom(PlatformPath fileName, const uint8_t* memory, intptr_t len, uint32_t flag,
                   BlockHandle* bitmapInfoHandle, BlockHandle* bitsHandle, ProgressProc progress,
                   intptr_t userData);
