// The picture that artwork's levels are made into, as encode's choices ask
// for it: its kind, depth and mask plane, widened to a multiple of 8 or
// not, greys between the four levels refused or taken to the nearest. The
// refusals are results of its own; each front end words them.
#pragma once

#include <stdint.h>

#include <vector>

#include "artwork/artwork_levels.h"
#include "formats/picture_encoder.h"

// A 2-bit PGD's mask plane: when some pixel is transparent, always, never.
enum MaskChoice { kMaskAuto, kMaskOn, kMaskOff };

struct EncodeChoices {
  ImageKind kind;
  int depth;        // 1 or 2 for a PGD; an icon or a sprite has 2
  MaskChoice mask;  // for a 2-bit PGD
  bool pad;         // widen a PGD or a sprite to a multiple of 8 rather than refuse it
  bool strict;      // refuse greys between the four levels rather than take each to the nearest
  bool invert;      // white is level 0, as the plug-in shows pictures; false: black is
};

// The colour rules the choices read artwork under.
LevelRules LevelRulesOf(const EncodeChoices& choices);

enum ArtworkEncodeResult {
  kArtworkEncoded = 0,
  kArtworkTransparencyRefused,  // a transparent pixel (`where`) in a picture with no room for it
  kArtworkGreysRefused,         // greys between the levels, the choices being strict
  kArtworkShapeRefused,         // the picture encoder's `encodeResult` for `shape`, at `where`
};

struct ArtworkEncoding {
  int result;        // an ArtworkEncodeResult
  int encodeResult;  // formats/picture_encoder.h's, for kArtworkShapeRefused
  PictureShape shape;
  PixelPosition where;
};

// Makes the picture the choices ask for of `levels` (read under
// LevelRulesOf(choices); widened in place when they pad). True with the
// file in *encoded, else false with *encoding saying why; either way
// *encoding tells the shape.
bool EncodeArtworkLevels(ArtworkLevels* levels, const EncodeChoices& choices, std::vector<uint8_t>* encoded,
                         ArtworkEncoding* encoding);
