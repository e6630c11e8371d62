// IsSupported, GetPictureInfo and GetPreview: is this input ours, and how
// large is it.
#include "host/host_queries.h"

#include "formats/module_records.h"
#include "formats/probe_image.h"
#include "host/plugin_api.h"
#include "platform/platform.h"

int IsSupportedFrom(PlatformPath fileName, uintptr_t dw) {
  // A value below 0x10000 is the handle of the opened file, which is not
  // used: the file is looked at by name. Anything else is the address of the
  // file's first bytes (the host's buffer holds at least 2 KB).
  const uint8_t* head = (dw >> 16) == 0 ? nullptr : reinterpret_cast<const uint8_t*>(dw);
  PlatformLockSharedState();
  const int recognised = ProbeImage(fileName, head, head != nullptr ? kPgdHeaderSize : 0);
  PlatformUnlockSharedState();
  return recognised != kNotRecognised ? 1 : 0;
}

int GetPictureInfoFrom(PlatformPath fileName, const uint8_t* memory, intptr_t len, uint32_t flag,
                       ImageInfoBlock* info) {
  const bool fromMemory = (flag & 7u) != 0;
  if (fromMemory && memory == nullptr) return kResultNotRecognised;
  // The size is copied under the lock, before another call can recognise
  // another picture.
  PlatformLockSharedState();
  const int recognised = fromMemory ? ProbeImage(NoPath(), memory, len > 0 ? static_cast<uint64_t>(len) : 0)
                                    : ProbeImage(fileName, nullptr, 0);
  const int32_t width = CurrentImage.width;
  const int32_t height = CurrentImage.height;
  PlatformUnlockSharedState();
  if (recognised == kNotRecognised || info == nullptr) return kResultNotRecognised;
  info->left = 0;
  info->top = 0;
  info->width = width;
  info->height = height;
  info->xDensity = 0;
  info->yDensity = 0;
  info->colorDepth = 8;
  info->textInfo = nullptr;
  return kResultSuccess;
}

extern "C" int DRAVELLO_CALL IsSupported(const char* fileName, uintptr_t dw) {
  return IsSupportedFrom(AnsiPath(fileName), dw);
}

extern "C" int DRAVELLO_CALL GetPictureInfo(const char* buf, intptr_t len, uint32_t flag,
                                            ImageInfoBlock* info) {
  return GetPictureInfoFrom(AnsiPath(buf), reinterpret_cast<const uint8_t*>(buf), len, flag, info);
}

extern "C" int DRAVELLO_CALL GetPreview(const char*, intptr_t, uint32_t, BlockHandle*, BlockHandle*,
                                        ProgressProc, intptr_t) {
  return kResultNotImplemented;
}
