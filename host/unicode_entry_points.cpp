// The wide-character twins of the exported functions, for hosts that name
// files in UTF-16. Each behaves exactly like its ANSI twin; only the file
// name (and, for GetPluginInfoW, the text) is UTF-16.
#include <windows.h>

#include "formats/get_picture.h"
#include "host/host_queries.h"
#include "host/plugin_api.h"
#include "host/plugin_info.h"

namespace {

const UINT kTextCodePage = 932;
const int kLongestPiece = 64;

}  // namespace

// The same texts as GetPluginInfo, turned into UTF-16 piece by piece; bufLen
// and the result count UTF-16 units, and the first piece that does not fit
// is cut where the room ends.
extern "C" int DRAVELLO_CALL GetPluginInfoW(int32_t infoNo, wchar_t* buf, int32_t bufLen) {
  if (buf == nullptr || bufLen <= 0) return 0;
  const char* pieces[kMostInfoPieces];
  const int count = GatherInfoPieces(infoNo, pieces);
  const int room = bufLen - 1;
  int written = 0;
  for (int i = 0; i < count && written < room; ++i) {
    wchar_t wide[kLongestPiece];
    int length = MultiByteToWideChar(kTextCodePage, 0, pieces[i], -1, wide, kLongestPiece) - 1;
    if (length < 0) length = 0;
    if (length > room - written) length = room - written;
    for (int n = 0; n < length; ++n) buf[written + n] = wide[n];
    written += length;
  }
  buf[written] = L'\0';
  return written;
}

extern "C" int DRAVELLO_CALL IsSupportedW(const wchar_t* fileName, uintptr_t dw) {
  return IsSupportedFrom(WidePath(fileName), dw);
}

extern "C" int DRAVELLO_CALL GetPictureInfoW(const wchar_t* buf, intptr_t len, uint32_t flag,
                                             ImageInfoBlock* info) {
  return GetPictureInfoFrom(WidePath(buf), reinterpret_cast<const uint8_t*>(buf), len, flag, info);
}

extern "C" int DRAVELLO_CALL GetPictureW(const wchar_t* buf, intptr_t len, uint32_t flag,
                                         BlockHandle* bitmapInfoHandle, BlockHandle* bitsHandle,
                                         ProgressProc progress, intptr_t userData) {
  return GetPictureFrom(WidePath(buf), reinterpret_cast<const uint8_t*>(buf), len, flag, bitmapInfoHandle,
                        bitsHandle, progress, userData);
}

extern "C" int DRAVELLO_CALL GetPreviewW(const wchar_t*, intptr_t, uint32_t, BlockHandle*, BlockHandle*,
                                         ProgressProc, intptr_t) {
  return kResultNotImplemented;
}
