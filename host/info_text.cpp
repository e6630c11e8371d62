/*
 * Joins text pieces into one buffer of limited size.
 */
#include "host/info_text.h"

#include <string.h>

int CopyInfoPieces(const char* const* pieces, int count, char* buf, int32_t bufLen) {
  if (buf == nullptr || bufLen <= 0) return 0;
  // One byte is kept for the NUL, so a bufLen of 1 gives an empty string.
  const size_t room = static_cast<size_t>(bufLen) - 1;
  size_t written = 0;
  for (int i = 0; i < count && written < room; ++i) {
    size_t length = strlen(pieces[i]);
    if (length > room - written) length = room - written;  // cut where the room ends
    memcpy(buf + written, pieces[i], length);
    written += length;
  }
  buf[written] = '\0';
  return static_cast<int>(written);
}
