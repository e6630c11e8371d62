// Checks of the two blocks GetPicture hands the host.
#pragma once

#include <stdint.h>

#include "fuzz/reference_model.h"
#include "host/plugin_api.h"
#include "settings/plugin_settings.h"

// The BITMAPINFO block (its size, header fields and palette) and the pixel
// block (its size, the range of every index, and every index against
// `expectedPixels`); aborts on the first difference. The blocks stay the
// caller's to free.
void CheckDeliveredBlocks(BlockHandle infoBlock, BlockHandle bitsBlock, const ExpectedPicture& picture,
                          const uint8_t* expectedPixels, PackedRgb transparentColor);

// The 256 palette entries (blue, green, red, reserved) of a picture: the grey
// levels, entry 4 the transparent colour where pixels can be transparent and
// black elsewhere (except an icon's in the plug-in, with `iconEntryKept`),
// the rest black.
void CheckPaletteEntries(const uint8_t* palette, const ExpectedPicture& picture, PackedRgb transparentColor,
                         bool iconEntryKept);
