#include "web/picture_png.h"

// Waits for the converter's PNG writer to move where the page can share it.
bool EncodePicturePng(const PictureDescription&, const uint8_t*, uint64_t, bool, bool, uint8_t** png,
                      uint32_t* pngSize) {
  *png = nullptr;
  *pngSize = 0;
  return false;
}
