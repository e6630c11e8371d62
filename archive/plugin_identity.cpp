// GetPluginInfo, IsSupported and ConfigurationDlg: what this plug-in is, and
// whether a file is a pack it opens.
#include <windows.h>

#include "archive/archive_api.h"
#include "host/info_text.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"

namespace {

// A host hands IsSupported the file's first 2 KB.
const uint64_t kHeadBytes = 2048;

const char kAboutText[] = "P/ECE pack (FPK/PAR/PVA) archive plug-in ver." DRAVELLO_VERSION " (C) Larkmoor";

// Information 0: an archive plug-in; 1: about; 2 and 3: the file filter and
// the name of its type.
int InfoPiece(int infoNo, const char** piece) {
  switch (infoNo) {
    case 0:
      *piece = "00AM";
      return 1;
    case 1:
      *piece = kAboutText;
      return 1;
    case 2:
      *piece = "*.FPK;*.PAR;*.PVA";
      return 1;
    case 3:
      *piece = "P/ECE pack (*.FPK *.PAR *.PVA)";
      return 1;
    default:
      return 0;
  }
}

// dw below 0x10000 is the handle of the opened file, which is left alone:
// the head is read by name. Anything else is the address of the head; the
// file's size, when the name tells it, shows whether the table fits.
int IsSupportedFrom(PlatformPath fileName, DWORD_PTR dw) {
  uint8_t head[kHeadBytes];
  uint64_t size = 0;
  uint64_t got = 0;
  PlatformFile file = PlatformOpenRead(fileName);
  if (file != kNoFile) {
    size = PlatformFileSize(file);
    if ((dw >> 16) == 0) got = PlatformRead(file, head, kHeadBytes);
    PlatformClose(file);
  }
  if ((dw >> 16) == 0) return got > 0 && LooksLikePack(head, got, size) ? 1 : 0;
  const uint64_t given = size != 0 && size < kHeadBytes ? size : kHeadBytes;
  return LooksLikePack(reinterpret_cast<const uint8_t*>(dw), given, size) ? 1 : 0;
}

}  // namespace

extern "C" int __stdcall GetPluginInfo(int infoNo, LPSTR buf, int bufLen) {
  const char* piece = nullptr;
  const int count = InfoPiece(infoNo, &piece);
  return CopyInfoPieces(&piece, count, buf, bufLen);
}

extern "C" int __stdcall GetPluginInfoW(int infoNo, LPWSTR buf, int bufLen) {
  const char* piece = nullptr;
  const int count = InfoPiece(infoNo, &piece);
  return CopyInfoPiecesWide(&piece, count, buf, bufLen);
}

extern "C" int __stdcall IsSupported(LPCSTR fileName, DWORD_PTR dw) {
  return IsSupportedFrom(AnsiPath(fileName), dw);
}

extern "C" int __stdcall IsSupportedW(LPCWSTR fileName, DWORD_PTR dw) {
  return IsSupportedFrom(WidePath(fileName), dw);
}

// Nothing to set: the about box and the settings are both left to the host.
extern "C" int __stdcall ConfigurationDlg(HWND, int) { return kArchiveNotImplemented; }
