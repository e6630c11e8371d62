#include "archive/entry_names.h"

#include <windows.h>

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

unsigned char FoldAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// Byte for byte, or with single-byte ASCII letters folded (the second byte
// of a double-byte character is never folded).
bool SameName(const char* a, const char* b, bool ignoreCase) {
  bool trail = false;
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (ignoreCase && !trail) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    if (x != y) return false;
    if (x == 0) return true;
    trail = !trail && IsLeadByte(x);
  }
}

}  // namespace

int FindEntryByName(const PackTable& table, const char* name, bool ignoreCase) {
  if (name == nullptr) return -1;
  const int stored = FindPackEntry(table, name, ignoreCase);
  if (stored >= 0) return stored;
  for (uint32_t i = 0; i < table.count; ++i) {
    char safe[kSafeNameBytes];
    SafeEntryName(table.entries[i].name, safe);
    if (SameName(safe, name, ignoreCase)) return static_cast<int>(i);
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
