// Entry names as the host sees them: the pack's code page 932 bytes, made
// safe as one file name (packs/ SafeEntryName), and their UTF-16 form.
#pragma once

#include <wchar.h>

#include "packs/pack_reader.h"

const unsigned kNameCodePage = 932;

// The first entry a host's name means: the stored name, or else the safe
// name the listing showed; -1 when none.
int FindEntryByName(const PackTable& table, const char* name, bool ignoreCase);

// Code page 932 to UTF-16 and back, NUL-terminated within `units` (`bytes`).
// False when the name does not fit or has no form in the other encoding.
bool WideFromPackName(const char* name, wchar_t* out, int units);
bool PackNameFromWide(const wchar_t* name, char* out, int bytes);
