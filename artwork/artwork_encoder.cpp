/*
 * Settles the picture's shape from the choices and the levels, then encodes the levels in that
 * shape. Transparency is checked first, then the width is padded, the shape measured and strict
 * greys refused. The first failure ends the call, and `encoded` is left untouched until all these
 * checks have passed.
 */
#include "artwork/artwork_encoder.h"

#include <stddef.h>

LevelRules LevelRulesOf(const EncodeChoices& choices) {
  return LevelRules{choices.invert, choices.kind == Pgd && choices.depth == 1};
}

namespace {

bool Refused(int result, ArtworkEncoding* encoding) {
  encoding->result = result;
  return false;
}

}  // namespace

bool EncodeArtworkLevels(ArtworkLevels* levels, const EncodeChoices& choices, std::vector<uint8_t>* encoded,
                         ArtworkEncoding* encoding) {
  PictureShape& shape = encoding->shape;
  shape.kind = choices.kind;
  shape.depth = shape.kind == Pgd ? choices.depth : 2;
  shape.masked = shape.kind == Pgd && shape.depth == 2 &&
                 (choices.mask == kMaskOn || (choices.mask == kMaskAuto && levels->transparentPixels > 0));
  shape.width = levels->width;
  shape.height = levels->height;
  encoding->result = kArtworkEncoded;
  encoding->encodeResult = kEncodeOk;
  encoding->where = PixelPosition{0, 0};

  // With kMaskOff a 2-bit PGD has no mask plane, so one transparent pixel is enough to refuse it.
  // A 1-bit PGD is not stopped here.
  if (levels->transparentPixels > 0 &&
      (shape.kind == Icon || (shape.kind == Pgd && shape.depth == 2 && !shape.masked))) {
    encoding->where = levels->firstTransparent;
    return Refused(kArtworkTransparencyRefused, encoding);
  }
  if (choices.pad && shape.kind != Icon && shape.width % 8 != 0) {
    // Transparent columns where the picture has transparency, else white.
    const uint8_t white = choices.invert ? 0 : 3;
    // Rounds up to the next multiple of 8: width 13 gives (13 + 7) / 8 * 8 = 16.
    PadLevels(levels, (shape.width + 7) / 8 * 8, ShapeHoldsTransparency(shape) ? kLevelTransparent : white);
    shape.width = levels->width;
  }
  uint64_t size = 0;
  // Measured after padding, so the size and the buffer below fit the widened rows.
  encoding->encodeResult = EncodedPictureSize(shape, &size);
  if (encoding->encodeResult != kEncodeOk) return Refused(kArtworkShapeRefused, encoding);
  if (levels->offLevelGreys > 0 && choices.strict) {
    encoding->where = levels->firstOffLevel;
    return Refused(kArtworkGreysRefused, encoding);
  }
  encoded->assign(static_cast<size_t>(size), 0);
  encoding->encodeResult =
      EncodePicture(shape, PictureLevels{levels->levels.data(), static_cast<uint64_t>(levels->width)},
                    encoded->data(), encoded->size(), &encoding->where);
  if (encoding->encodeResult != kEncodeOk) return Refused(kArtworkShapeRefused, encoding);
  return true;
}
