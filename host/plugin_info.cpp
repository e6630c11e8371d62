// GetPluginInfo: the interface version, the about text, the extension filter
// and the file-type name. The last three follow the recognition settings.
#include "host/plugin_info.h"

#include "host/info_text.h"
#include "host/plugin_api.h"
#include "platform/platform.h"
#include "settings/plugin_settings.h"

// "\xA5" below is the half-width middle dot of code page 932.
const char kAboutEnd[] = ") to DIB filter ver.3.10 (C) Larkmoor";

int GatherInfoPieces(int32_t infoNo, const char* pieces[kMostInfoPieces]) {
  PlatformLockSharedState();
  const bool icons = PluginSettings.iconSupport;
  const bool sprites = PluginSettings.spriteSupport;
  PlatformUnlockSharedState();
  int count = 0;
  switch (infoNo) {
    case 0:
      pieces[count++] = "00IN";
      break;
    case 1:
      pieces[count++] = "P/ECE (pgd";
      if (icons) pieces[count++] = "\xA5pid";
      if (sprites) pieces[count++] = "\xA5psp";
      pieces[count++] = kAboutEnd;
      break;
    case 2:
      pieces[count++] = "*.PGD;";
      if (icons) pieces[count++] = "*.PID;";
      if (sprites) pieces[count++] = "*.PSP;";
      break;
    case 3:
      pieces[count++] = "P/ECE (*.PGD";
      if (icons) pieces[count++] = " *.PID";
      if (sprites) pieces[count++] = " *.PSP";
      pieces[count++] = ")";
      break;
    default:
      return -1;
  }
  return count;
}

extern "C" int DRAVELLO_CALL GetPluginInfo(int32_t infoNo, char* buf, int32_t bufLen) {
  const char* pieces[kMostInfoPieces];
  const int count = GatherInfoPieces(infoNo, pieces);
  return CopyInfoPieces(pieces, count, buf, bufLen);
}
