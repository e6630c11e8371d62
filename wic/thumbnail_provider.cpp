// The shell hands over the file as a stream (IInitializeWithStream) and asks
// for a thumbnail of at most so many pixels a side (IThumbnailProvider). The
// stream is read through a pack source, only as far as the thumbnail maker
// needs; the file's name, which tells icons and sprites, comes from the
// stream. Each handler has its own state, under its own lock.
#include "wic/thumbnail_provider.h"

#include <propsys.h>
#include <string.h>
#include <thumbcache.h>

#include <new>

#include "thumbnail_maker/thumbnail.h"
#include "wic/com_object.h"
#include "wic/stream_bytes.h"
#include "wic/wic_results.h"

namespace {

const int kNameBytes = 1024;

// The pack source's reading: what arrived, none on failure.
uint64_t ReadSource(void* context, uint64_t offset, void* destination, uint64_t count) {
  uint64_t got = 0;
  return SUCCEEDED(ReadStreamAt(static_cast<IStream*>(context), offset, destination, count, &got)) ? got : 0;
}

// The file's name as the stream tells it (UTF-8), or "" when it tells none.
void StreamName(IStream* stream, char* name) {
  name[0] = '\0';
  STATSTG status;
  memset(&status, 0, sizeof status);
  if (FAILED(stream->Stat(&status, STATFLAG_DEFAULT))) return;
  if (status.pwcsName != nullptr) {
    if (WideCharToMultiByte(CP_UTF8, 0, status.pwcsName, -1, name, kNameBytes, nullptr, nullptr) == 0)
      name[0] = '\0';
    CoTaskMemFree(status.pwcsName);
  }
}

// A 32-bit top-down DIB section holding the thumbnail's rows.
HBITMAP BitmapOf(const Thumbnail& thumbnail) {
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = thumbnail.width;
  info.bmiHeader.biHeight = -thumbnail.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return nullptr;
  memcpy(
      bits, thumbnail.pixels,
      static_cast<size_t>(4) * static_cast<size_t>(thumbnail.width) * static_cast<size_t>(thumbnail.height));
  return bitmap;
}

class ThumbnailProvider final : public ComObject<IThumbnailProvider, IInitializeWithStream> {
 public:
  ThumbnailProvider() : stream_(nullptr) { InitializeSRWLock(&lock_); }
  ~ThumbnailProvider() override {
    if (stream_ != nullptr) stream_->Release();
  }

  HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD) override {
    if (stream == nullptr) return E_INVALIDARG;
    AcquireSRWLockExclusive(&lock_);
    HRESULT result = HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    if (stream_ == nullptr) {
      stream_ = stream;
      stream_->AddRef();
      result = S_OK;
    }
    ReleaseSRWLockExclusive(&lock_);
    return result;
  }

  HRESULT STDMETHODCALLTYPE GetThumbnail(UINT side, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override {
    if (bitmap == nullptr || alpha == nullptr) return E_INVALIDARG;
    *bitmap = nullptr;
    *alpha = WTSAT_UNKNOWN;
    if (side == 0 || side > static_cast<UINT>(kThumbnailLargestSide)) return E_INVALIDARG;
    AcquireSRWLockExclusive(&lock_);
    const HRESULT result = stream_ == nullptr ? E_UNEXPECTED : MakeBitmap(static_cast<int>(side), bitmap);
    ReleaseSRWLockExclusive(&lock_);
    if (SUCCEEDED(result)) *alpha = WTSAT_ARGB;
    return result;
  }

 private:
  // Under the lock.
  HRESULT MakeBitmap(int side, HBITMAP* bitmap) {
    PackSource source = {};
    source.context = stream_;
    source.read = ReadSource;
    source.size = 0;
    HRESULT result = StreamSize(stream_, &source.size);
    if (FAILED(result)) return result;
    char name[kNameBytes];
    StreamName(stream_, name);
    Thumbnail thumbnail;
    result = HresultOfThumbnail(
        MakeThumbnail(source, name[0] != '\0' ? name : nullptr, side, kPixelsBgra, &thumbnail));
    if (FAILED(result)) return result;
    *bitmap = BitmapOf(thumbnail);
    FreeThumbnail(&thumbnail);
    return *bitmap != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  SRWLOCK lock_;
  IStream* stream_;
};

}  // namespace

HRESULT CreateThumbnailProvider(REFIID iid, void** object) {
  return CreateComObject<ThumbnailProvider>(iid, object);
}
