/*
 * Converts each piece in a fixed stack buffer, then appends as much as fits.
 */
#include <windows.h>

#include "host/info_text.h"

namespace {

const UINT kTextCodePage = 932;
const int kLongestPiece = 128;

}  // namespace

int CopyInfoPiecesWide(const char* const* pieces, int count, wchar_t* buf, int32_t bufLen) {
  if (buf == nullptr || bufLen <= 0) return 0;
  const int room = bufLen - 1;
  int written = 0;
  for (int i = 0; i < count && written < room; ++i) {
    wchar_t wide[kLongestPiece];
    // With length -1 the count includes the NUL, which the subtraction drops. A failed conversion
    // returns 0, so the piece adds nothing.
    int length = MultiByteToWideChar(kTextCodePage, 0, pieces[i], -1, wide, kLongestPiece) - 1;
    if (length < 0) length = 0;
    if (length > room - written) length = room - written;
    for (int n = 0; n < length; ++n) buf[written + n] = wide[n];
    written += length;
  }
  buf[written] = L'\0';
  return written;
}
