/*
 * Moves pixels between GEGL buffers and the plug-in's picture structures: a whole layer at once
 * when opening, strips of rows when exporting, so that the strip's memory grows with the width
 * alone.
 */
#include "desktop/gimp/gegl_pixels.h"

#include <new>

namespace {

// Rows read at a time for export.
const int kStripRows = 64;

}  // namespace

void FillDrawable(GeglBuffer* buffer, const OpenedLayer& layer) {
  const GeglRectangle area = {0, 0, layer.width, layer.height};
  // The buffer's own format: the palette's indices, and alpha with them.
  gegl_buffer_set(buffer, &area, 0, nullptr, layer.pixels.get(), GEGL_AUTO_ROWSTRIDE);
}

bool ReadDrawable(GeglBuffer* buffer, PictureExport* picture) {
  const int width = gegl_buffer_get_width(buffer);
  const int height = gegl_buffer_get_height(buffer);
  const GeglRectangle* extent = gegl_buffer_get_extent(buffer);
  const size_t stride = static_cast<size_t>(width) * 4;
  uint8_t* strip = new (std::nothrow) uint8_t[stride * kStripRows];
  if (strip == nullptr) return false;
  for (int row = 0; row < height; row += kStripRows) {
    // The last strip may be short: 100 rows are read as 64 and then 36.
    const int rows = height - row < kStripRows ? height - row : kStripRows;
    // The extent need not start at 0, whereas PutExportRows is given rows counted from 0.
    const GeglRectangle area = {extent->x, extent->y + row, width, rows};
    gegl_buffer_get(buffer, &area, 1.0, babl_format("R'G'B'A u8"), strip, static_cast<gint>(stride),
                    GEGL_ABYSS_NONE);
    PutExportRows(strip, stride, row, rows, picture);
  }
  delete[] strip;
  return true;
}
