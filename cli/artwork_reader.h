// Artwork for the encoder: a PNG file through libpng, or a BMP file, read a
// row at a time into the levels of the encoder's colour rules. A file whose
// header promises more pixels than its data can give is refused before any
// room is taken for them, and so is one with a side beyond the 16-bit fields
// of a PGD header.
#pragma once

#include <stdint.h>

#include <string>

#include "cli/artwork_levels.h"

// Reads the `size` bytes of a PNG or BMP file (told by their first bytes)
// into *levels under `rules`. False with the reason for the user.
bool ReadArtworkLevels(const uint8_t* bytes, uint64_t size, const LevelRules& rules, ArtworkLevels* levels,
                       std::string* reason);
