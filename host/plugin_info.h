#pragma once

#include <stdint.h>

const int kMostInfoPieces = 4;

// The pieces of information text `infoNo` under the current settings, in
// order. Returns how many, or -1 for a number that has no text.
int GatherInfoPieces(int32_t infoNo, const char* pieces[kMostInfoPieces]);
