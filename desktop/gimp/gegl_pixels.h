// The pixels between GIMP's drawables and the plug-in's format work, through
// GEGL, which GIMP 2.10 and GIMP 3 share: a layer filled with an opened
// picture's indices, and an image's pixels read as 8-bit RGBA for export
// whatever its mode (RGB, grey or indexed, with or without alpha), as
// `dravello encode` reads artwork.
#pragma once

#include <gegl.h>

#include "desktop/gimp/picture_files.h"

// Writes the layer's pixels into `buffer`, an indexed drawable's of the
// layer's size and alpha.
void FillDrawable(GeglBuffer* buffer, const OpenedLayer& layer);

// Feeds every pixel of `buffer` to the export, a strip of rows at a time.
// False when there is no memory for a strip.
bool ReadDrawable(GeglBuffer* buffer, PictureExport* picture);
