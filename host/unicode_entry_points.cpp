// The wide-character twins of the exported functions, for hosts that name
// files in UTF-16. Each behaves exactly like its ANSI twin; only the file
// name (and, for GetPluginInfoW, the text) is UTF-16.
#include <windows.h>

#include "formats/get_picture.h"
#include "host/host_queries.h"
#include "host/info_text.h"
#include "host/plugin_api.h"
#include "host/plugin_info.h"

// The same texts as GetPluginInfo in UTF-16; bufLen and the result count
// UTF-16 units.
extern "C" int DRAVELLO_CALL GetPluginInfoW(int32_t infoNo, wchar_t* buf, int32_t bufLen) {
  const char* pieces[kMostInfoPieces];
  const int count = GatherInfoPieces(infoNo, pieces);
  return CopyInfoPiecesWide(pieces, count, buf, bufLen);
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
