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
