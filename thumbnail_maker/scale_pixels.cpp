/*
 * Scales four-byte pixels up by repetition or down by averaging, between caller-owned buffers that
 * must not overlap and whose rows lie without padding.
 */
#include "thumbnail_maker/scale_pixels.h"

#include <string.h>

void EnlargePixels(const uint8_t* source, int width, int height, int factor, uint8_t* out) {
  // Widened before multiplying, so a large picture's offsets do not overflow int.
  const uint64_t outStride = 4 * static_cast<uint64_t>(width) * static_cast<uint64_t>(factor);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + 4 * static_cast<uint64_t>(width) * static_cast<uint64_t>(y);
    uint8_t* first = out + outStride * static_cast<uint64_t>(y) * static_cast<uint64_t>(factor);
    uint8_t* at = first;
    for (int x = 0; x < width; ++x, in += 4) {
      for (int copy = 0; copy < factor; ++copy, at += 4) memcpy(at, in, 4);
    }
    // The other rows of the block repeat the first.
    for (int copy = 1; copy < factor; ++copy)
      memcpy(first + outStride * static_cast<uint64_t>(copy), first, outStride);
  }
}

void ReducePixels(const uint8_t* source, int width, int height, uint8_t* out, int outWidth, int outHeight) {
  const uint64_t stride = 4 * static_cast<uint64_t>(width);
  for (int oy = 0; oy < outHeight; ++oy) {
    // The source rows and columns whose pixels this one covers.
    const uint64_t y0 = static_cast<uint64_t>(oy) * height / outHeight;
    // Each range starts where the last ended, so no row is skipped or counted twice: 5 rows into 2
    // give 0-1 and 2-4. With outHeight <= height no range is empty, which keeps `count` above
    // zero.
    const uint64_t y1 = static_cast<uint64_t>(oy + 1) * height / outHeight;
    for (int ox = 0; ox < outWidth; ++ox) {
      const uint64_t x0 = static_cast<uint64_t>(ox) * width / outWidth;
      const uint64_t x1 = static_cast<uint64_t>(ox + 1) * width / outWidth;
      uint64_t sum[3] = {0, 0, 0};
      uint64_t alpha = 0;
      for (uint64_t y = y0; y < y1; ++y) {
        const uint8_t* in = source + y * stride + 4 * x0;
        for (uint64_t x = x0; x < x1; ++x, in += 4) {
          for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint64_t>(in[c]) * in[3];
          alpha += in[3];
        }
      }
      const uint64_t count = (y1 - y0) * (x1 - x0);
      uint8_t* pixel = out + 4 * (static_cast<uint64_t>(oy) * static_cast<uint64_t>(outWidth) + ox);
      // Dividing by the alpha sum keeps clear pixels from tinting the mean: an opaque 200 beside a
      // clear pixel gives (51000 + 127) / 255 = 200, with alpha (255 + 1) / 2 = 128.
      for (int c = 0; c < 3; ++c)
        pixel[c] = alpha == 0 ? 0 : static_cast<uint8_t>((sum[c] + alpha / 2) / alpha);
      pixel[3] = static_cast<uint8_t>((alpha + count / 2) / count);
    }
  }
}
