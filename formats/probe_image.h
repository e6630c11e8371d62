// Recognition of PGD pictures, PID icons and PSP sprites.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"
#include "platform/platform.h"

const int kNotRecognised = 0;
const int kRecognisedHeaderless = 1;  // icon or sprite: data from offset 0
const int kRecognisedPgd = 20;        // PGD: data from offset 20

// The recognition settings of PluginSettings, for the decoding layer; under
// the shared-state lock.
PictureSettings RecognitionSettingsInForce();

// Looks at a file (head null) or at `headSize` bytes in memory (head set; the
// file, when named, then only tells the size for the icon and sprite tests).
// Rewrites CurrentImage and prepares DisplayPalette; returns one of the
// results above. Where calls may run on several threads, the caller holds
// the shared-state lock (platform.h) from here until it has copied what it
// needs from CurrentImage and DisplayPalette.
int ProbeImage(PlatformPath fileName, const uint8_t* head, uint64_t headSize);

// Palette entry 4 takes the blue, green and red bytes of `color` (a PackedRgb);
// under the shared-state lock, as for ProbeImage.
void SetTransparentPaletteEntry(uint32_t color);
