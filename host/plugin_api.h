// What the library and its hosts speak: the calling convention, the records
// and the result codes of the exported functions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define DRAVELLO_CALL __stdcall
#else
#define DRAVELLO_CALL
#endif

// Result codes of every exported function.
const int kResultSuccess = 0;
const int kResultStopped = 1;  // the host's progress callback asked to stop
const int kResultNotRecognised = 2;
const int kResultOutOfMemory = 4;
const int kResultCannotOpen = 6;
const int kResultNotImplemented = -1;

// A movable memory block (an HLOCAL on Windows).
typedef void* BlockHandle;

// The host's progress callback: the row just converted, the last row, and the
// host's own value. Anything but 0 asks the conversion to stop.
typedef int(DRAVELLO_CALL* ProgressProc)(int num, int denom, intptr_t userData);

#pragma pack(push, 1)
struct ImageInfoBlock {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t xDensity;
  uint16_t yDensity;
  int16_t colorDepth;
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint8_t padding[2];  // 64-bit hosts align the handle on a 4-byte boundary
#endif
  BlockHandle textInfo;
};
#pragma pack(pop)

#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(ImageInfoBlock) == 32, "64-bit ImageInfoBlock is 32 bytes");
#else
static_assert(sizeof(ImageInfoBlock) == 26, "ImageInfoBlock is 26 packed bytes");
#endif

// BITMAPINFO block: header, 256 palette entries and 4 bytes that stay zero.
const int kBitmapInfoHeaderSize = 40;
const int kBitmapInfoBlockSize = 1068;

extern "C" {
int DRAVELLO_CALL GetPluginInfo(int32_t infoNo, char* buf, int32_t bufLen);
int DRAVELLO_CALL IsSupported(const char* fileName, uintptr_t dw);
int DRAVELLO_CALL GetPictureInfo(const char* buf, intptr_t len, uint32_t flag, ImageInfoBlock* info);
int DRAVELLO_CALL GetPicture(const char* buf, intptr_t len, uint32_t flag, BlockHandle* bitmapInfoHandle,
                             BlockHandle* bitsHandle, ProgressProc progress, intptr_t userData);
int DRAVELLO_CALL GetPreview(const char* buf, intptr_t len, uint32_t flag, BlockHandle* bitmapInfoHandle,
                             BlockHandle* bitsHandle, ProgressProc progress, intptr_t userData);
}
