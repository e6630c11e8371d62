// The pack reader's source over an open file of the platform layer whose
// pack starts `start` bytes in (a host may hand over a pack embedded in a
// larger file).
#pragma once

#include <stdint.h>

#include "packs/pack_reader.h"
#include "platform/platform.h"

struct PackFile {
  PlatformFile file;
  uint64_t start;
};

// `file` must outlive the source; the size is what the file holds after
// `start` (0 when `start` lies past its end).
PackSource FilePackSource(PackFile* file);
