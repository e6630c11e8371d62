// Entry names made safe as one file name inside an output folder, on Windows
// and on POSIX systems alike.
#include <string.h>

#include "packs/code_page_932.h"
#include "packs/pack_reader.h"

namespace {

// Bytes Windows refuses in a file name, or that lead out of the folder.
bool IsForbidden(uint8_t value) {
  return value < 0x20 || value == 0x7F || strchr("/\\:*?\"<>|", value) != nullptr;
}

char Upper(char value) { return value >= 'a' && value <= 'z' ? static_cast<char>(value - 'a' + 'A') : value; }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever extension
// follows, and with spaces before it.
bool IsDeviceName(const char* name) {
  size_t length = 0;
  while (name[length] != 0 && name[length] != '.') ++length;
  while (length > 0 && name[length - 1] == ' ') --length;
  char base[5] = {};
  if (length < 3 || length > 4) return false;
  for (size_t i = 0; i < length; ++i) base[i] = Upper(name[i]);
  if (length == 3)
    return strcmp(base, "CON") == 0 || strcmp(base, "PRN") == 0 || strcmp(base, "AUX") == 0 ||
           strcmp(base, "NUL") == 0;
  return (memcmp(base, "COM", 3) == 0 || memcmp(base, "LPT", 3) == 0) && base[3] >= '1' && base[3] <= '9';
}

}  // namespace

void SafeEntryName(const char* name, char* out) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(name);
  size_t length = 0;
  // Room for a prefix and the NUL: names longer than the table holds are cut.
  const size_t kMost = size_t(kSafeNameBytes) - 2;
  for (size_t i = 0; in[i] != 0 && length < kMost; ++i) {
    if (IsLeadByte(in[i]) && IsTrailByte(in[i + 1]) && length + 2 <= kMost) {
      // A double-byte character stays whole; its trail byte may be '\\'.
      out[length++] = static_cast<char>(in[i]);
      out[length++] = static_cast<char>(in[++i]);
    } else if (IsForbidden(in[i]) || IsLeadByte(in[i])) {
      // A lone lead byte too: it could pair with what follows into another
      // character.
      out[length++] = '_';
    } else {
      out[length++] = static_cast<char>(in[i]);
    }
  }
  out[length] = 0;
  // Windows drops trailing dots and spaces ("." and ".." among them), which
  // would make two names one.
  for (size_t i = length; i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) out[i - 1] = '_';
  if (length == 0 || IsDeviceName(out)) {
    memmove(out + 1, out, length + 1);
    out[0] = '_';
  }
}
