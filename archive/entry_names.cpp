/*
 * Looks up a host's name among a pack's entries and converts names between code page 932 and
 * UTF-16 in buffers the caller sizes.
 */
#include "archive/entry_names.h"

#include <windows.h>

int FindEntryByName(const PackTable& table, const char* name, bool ignoreCase) {
  if (name == nullptr) return -1;
  const int stored = FindPackEntry(table, name, ignoreCase);
  if (stored >= 0) return stored;
  // Tried only when no stored name matched, so a stored name wins over an earlier entry's equal
  // safe name.
  for (uint32_t i = 0; i < table.count; ++i) {
    char safe[kSafeNameBytes];
    SafeEntryName(table.entries[i].name, safe);
    if (SamePackName(safe, name, ignoreCase)) return static_cast<int>(i);
  }
  return -1;
}

bool WideFromPackName(const char* name, wchar_t* out, int units) {
  out[0] = L'\0';
  return MultiByteToWideChar(kNameCodePage, 0, name, -1, out, units) > 0;
}

bool PackNameFromWide(const wchar_t* name, char* out, int bytes) {
  out[0] = '\0';
  BOOL lost = FALSE;
  const int got =
      WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, name, -1, out, bytes, nullptr, &lost);
  return got > 0 && !lost;
}
