#pragma once

#include <stdint.h>

#include "host/plugin_api.h"
#include "platform/platform.h"

// IsSupported and GetPictureInfo for a file named either way.
int IsSupportedFrom(PlatformPath fileName, uintptr_t dw);
int GetPictureInfoFrom(PlatformPath fileName, const uint8_t* memory, intptr_t len, uint32_t flag,
                       ImageInfoBlock* info);
