// Scaling of 32-bit pixels (any channel order, alpha in the fourth byte,
// straight) for thumbnails: enlargement by a whole factor, each pixel
// becoming a block of equal pixels, and reduction by averaging, each output
// pixel the mean of the source pixels it covers, weighted by their alpha.
#pragma once

#include <stdint.h>

// Copies each pixel of the width x height `source` into a factor x factor
// block of `out` (width x factor by height x factor pixels).
void EnlargePixels(const uint8_t* source, int width, int height, int factor, uint8_t* out);

// Reduces the width x height `source` to outWidth x outHeight pixels in
// `out`; outWidth <= width and outHeight <= height, both at least 1.
void ReducePixels(const uint8_t* source, int width, int height, uint8_t* out, int outWidth, int outHeight);
