// The decoder reads the picture's bytes once, at Initialize, and converts
// them when the host asks for pixels: straight into the host's buffer when it
// asks for the whole picture, otherwise once into rows of its own, which
// every later rectangle is copied from. After Initialize nothing changes but
// those rows, made under the decoder's lock, so one decoder and its frames
// may be used from several threads; every decoder has its own state.
#include "wic/bitmap_decoder.h"

#include <string.h>
#include <wincodec.h>

#include <new>

#include "file_types/file_types.h"
#include "formats/picture_colours.h"
#include "formats/picture_decoder.h"
#include "settings/plugin_settings.h"
#include "settings/stored_settings.h"
#include "wic/com_object.h"
#include "wic/stream_bytes.h"
#include "wic/wic_ids.h"
#include "wic/wic_results.h"

namespace {

const double kDotsPerInch = 96.0;

// The colours of the picture's palette entries as WIC has them (0xAARRGGBB):
// those the plug-in gives a viewer, opaque, but for the transparent entry of
// a picture with transparency, which keeps its colour at alpha 0.
UINT PaletteColours(const PictureDescription& picture, WICColor* colours) {
  const PictureColours chosen = PictureColoursOf(picture, true);
  UINT count = static_cast<UINT>(picture.usedEntries);
  if (count > static_cast<UINT>(kPictureColourCount)) count = kPictureColourCount;
  for (UINT entry = 0; entry < count; ++entry) {
    const PictureColour& colour = chosen.entry[entry];
    colours[entry] = (static_cast<WICColor>(colour.alpha) << 24) | (static_cast<WICColor>(colour.red) << 16) |
                     (static_cast<WICColor>(colour.green) << 8) | colour.blue;
  }
  return count;
}

HRESULT CreateImagingFactory(IWICImagingFactory** factory) {
  *factory = nullptr;
  return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          __uuidof(IWICImagingFactory), reinterpret_cast<void**>(factory));
}

// Whether a decoder of another format knows the stream by its signature. An
// icon or a sprite is told by its size alone, so a file that another format
// claims by its bytes (a PNG of 240 bytes, say) is left to that format.
bool AnotherDecoderMatches(IStream* stream) {
  IWICImagingFactory* factory = nullptr;
  // Without a factory nobody can be asked, so the stream counts as unclaimed and stays with this
  // decoder.
  if (FAILED(CreateImagingFactory(&factory))) return false;
  IEnumUnknown* decoders = nullptr;
  bool matched = false;
  if (SUCCEEDED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &decoders))) {
    IUnknown* item = nullptr;
    ULONG fetched = 0;
    // Next gives S_OK only while it delivers an item. A match ends the loop at the next test,
    // after the item has been released.
    while (!matched && decoders->Next(1, &item, &fetched) == S_OK) {
      IWICBitmapDecoderInfo* info = nullptr;
      if (SUCCEEDED(item->QueryInterface(__uuidof(IWICBitmapDecoderInfo), reinterpret_cast<void**>(&info)))) {
        CLSID classId = GUID_NULL;
        BOOL matches = FALSE;
        // This decoder is itself in the enumeration, and its registered one-byte pattern with mask
        // 0 fits whatever that byte is. Without the class check it would find itself and turn its
        // own icons and sprites away.
        if (SUCCEEDED(info->GetCLSID(&classId)) && classId != kDecoderClassId &&
            SUCCEEDED(info->MatchesPattern(stream, &matches)))
          matched = matches != FALSE;
        info->Release();
      }
      item->Release();
    }
    decoders->Release();
  }
  factory->Release();
  return matched;
}

// What the stream holds under `settings`, from its first bytes and its size.
HRESULT RecognisePicture(IStream* stream, const PictureSettings& settings, PictureDescription* picture,
                         uint64_t* streamSize) {
  HRESULT result = StreamSize(stream, streamSize);
  if (FAILED(result)) return result;
  uint8_t head[kPgdHeaderSize];
  uint64_t got = 0;
  result = ReadStreamStart(stream, head, sizeof head, &got);
  if (FAILED(result)) return result;
  *picture = DescribePicture(head, got, *streamSize, kSizeOfWholeInput, settings);
  result = HresultOfPicture(picture->result);
  if (FAILED(result)) return result;
  // A picture whose pixel data is mostly missing (a 20-byte header declaring
  // 32760 x 32767 pixels) is damaged: refused before anything takes room.
  if (!PictureDataPresent(*picture, *streamSize)) return WINCODEC_ERR_BADIMAGE;
  if (picture->kind != Pgd && AnotherDecoderMatches(stream)) return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
  return S_OK;
}

}  // namespace

// A frame answers for IWICBitmapSource too, which its interface extends.
template <>
struct InterfaceIds<IWICBitmapFrameDecode> {
  static bool Match(REFIID iid) {
    return iid == __uuidof(IWICBitmapFrameDecode) || iid == __uuidof(IWICBitmapSource);
  }
};

namespace {

class PictureDecoder;

class PictureFrame final : public ComObject<IWICBitmapFrameDecode> {
 public:
  explicit PictureFrame(PictureDecoder* decoder);
  ~PictureFrame() override;

  HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override;
  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override;
  HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override;
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override;
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                       BYTE* buffer) override;
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    if (reader != nullptr) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  // Success with a count of 0 tells the host that the frame has no colour profile; the decoder's
  // own method of this name answers that the operation is unsupported.
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* actualCount) override {
    if (actualCount == nullptr) return E_INVALIDARG;
    *actualCount = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
    if (thumbnail != nullptr) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
  }

 private:
  PictureDecoder* decoder_;
};

class PictureDecoder final : public ComObject<IWICBitmapDecoder> {
 public:
  PictureDecoder() : initialised_(false), invertLevels_(true), bytes_(nullptr), size_(0), rows_(nullptr) {
    InitializeSRWLock(&lock_);
    memset(&picture_, 0, sizeof picture_);
  }
  ~PictureDecoder() override {
    PlatformFreeBuffer(bytes_);
    PlatformFreeBuffer(rows_);
  }

  // Tells whether the stream could be decoded, without initialising the decoder or keeping
  // anything of the stream.
  HRESULT STDMETHODCALLTYPE QueryCapability(IStream* stream, DWORD* capability) override {
    if (stream == nullptr || capability == nullptr) return E_INVALIDARG;
    *capability = 0;
    PluginSettingsRecord settings = kDefaultPluginSettings;
    ReadStoredSettings(&settings);
    StreamPositionKeeper position(stream);
    PictureDescription picture;
    uint64_t streamSize = 0;
    const HRESULT result = RecognisePicture(stream, RecognitionSettingsOf(settings), &picture, &streamSize);
    if (SUCCEEDED(result))
      *capability =
          WICBitmapDecoderCapabilityCanDecodeAllImages | WICBitmapDecoderCapabilityCanDecodeSomeImages;
    else if (result != WINCODEC_ERR_UNKNOWNIMAGEFORMAT && result != WINCODEC_ERR_BADHEADER &&
             result != WINCODEC_ERR_BADIMAGE)
      return result;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, WICDecodeOptions) override {
    if (stream == nullptr) return E_INVALIDARG;
    AcquireSRWLockExclusive(&lock_);
    // The lock is held for the whole read, so of two simultaneous calls the second waits and, if
    // the first succeeded, gets WRONGSTATE. After a failed call initialised_ is still false and
    // Initialize may be called again.
    const HRESULT result = initialised_ ? WINCODEC_ERR_WRONGSTATE : ReadPicture(stream);
    ReleaseSRWLockExclusive(&lock_);
    return result;
  }

  HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
    if (format == nullptr) return E_INVALIDARG;
    *format = kContainerFormat;
    return S_OK;
  }

  // WIC builds the information from the registered class, so this works before Initialize but
  // fails where the decoder is not registered.
  HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo** info) override {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    IWICImagingFactory* factory = nullptr;
    HRESULT result = CreateImagingFactory(&factory);
    if (FAILED(result)) return result;
    IWICComponentInfo* component = nullptr;
    result = factory->CreateComponentInfo(kDecoderClassId, &component);
    if (SUCCEEDED(result)) {
      result = component->QueryInterface(__uuidof(IWICBitmapDecoderInfo), reinterpret_cast<void**>(info));
      component->Release();
    }
    factory->Release();
    return result;
  }

  // The colours belong to the frame, whose CopyPalette supplies them.
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
  HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    if (reader != nullptr) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** preview) override {
    if (preview != nullptr) *preview = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override {
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
    if (thumbnail != nullptr) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
  }

  HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override {
    if (count == nullptr) return E_INVALIDARG;
    if (!Initialised()) return WINCODEC_ERR_NOTINITIALIZED;
    *count = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
    if (frame == nullptr) return E_INVALIDARG;
    *frame = nullptr;
    if (!Initialised()) return WINCODEC_ERR_NOTINITIALIZED;
    if (index != 0) return WINCODEC_ERR_FRAMEMISSING;
    // The new frame starts with one reference, which passes to the caller, and takes its own
    // reference to this decoder.
    PictureFrame* made = new (std::nothrow) PictureFrame(this);
    if (made == nullptr) return E_OUTOFMEMORY;
    *frame = made;
    return S_OK;
  }

  // For the frames, once initialised: these never change again.
  const PictureDescription& Picture() const { return picture_; }

  // The indices of `rect` (inside the picture, not empty) into rows `stride`
  // bytes apart, the top row first.
  HRESULT CopyIndices(const WICRect& rect, UINT stride, BYTE* buffer) {
    const PictureRows rows = {buffer, stride, kRowsTopDown};
    // The whole picture is converted straight into the host's buffer on each such call; rows_ is
    // neither used nor made here. No lock is needed, since the fields read are fixed after
    // Initialize.
    if (rect.X == 0 && rect.Y == 0 && rect.Width == picture_.width && rect.Height == picture_.height)
      return HresultOfPicture(
          ConvertPicturePixels(picture_, bytes_, size_, invertLevels_, rows, nullptr, nullptr));
    const uint8_t* own = nullptr;
    // Once made, the rows are not replaced or freed before the destructor, so they can be read
    // after OwnRows has let go of the lock.
    const HRESULT result = OwnRows(&own);
    if (FAILED(result)) return result;
    const uint64_t width = static_cast<uint64_t>(picture_.width);
    // Rows of our own lie picture width apart, those of the host `stride` apart. In a picture 128
    // wide, a rectangle at X 16, Y 8 starts at 8 * 128 + 16 = 1040, and its next row at 1168.
    // Bytes between the rectangle's width and the stride are left untouched.
    for (INT row = 0; row < rect.Height; ++row)
      memcpy(buffer + static_cast<uint64_t>(row) * stride,
             own + static_cast<uint64_t>(rect.Y + row) * width + static_cast<uint64_t>(rect.X),
             static_cast<size_t>(rect.Width));
    return S_OK;
  }

 private:
  bool Initialised() {
    // The shared lock waits for an Initialize in progress, and a caller that sees true also sees
    // the fields set before it.
    AcquireSRWLockShared(&lock_);
    const bool initialised = initialised_;
    ReleaseSRWLockShared(&lock_);
    return initialised;
  }

  // Under the lock: recognises the stream's picture and keeps its bytes, from
  // the first up to the end of its pixel data.
  HRESULT ReadPicture(IStream* stream) {
    PluginSettingsRecord settings = kDefaultPluginSettings;
    ReadStoredSettings(&settings);
    PictureDescription picture;
    uint64_t streamSize = 0;
    HRESULT result = RecognisePicture(stream, RecognitionSettingsOf(settings), &picture, &streamSize);
    if (FAILED(result)) return result;
    uint64_t wanted = picture.dataOffset + picture.dataSize;
    if (wanted > streamSize) wanted = streamSize;
    uint8_t* bytes = PlatformAllocBuffer(wanted);
    if (bytes == nullptr) return E_OUTOFMEMORY;
    uint64_t got = 0;
    result = ReadStreamStart(stream, bytes, wanted, &got);
    if (FAILED(result)) {
      PlatformFreeBuffer(bytes);
      return result;
    }
    picture_ = picture;
    invertLevels_ = settings.invertLevels;
    bytes_ = bytes;
    size_ = got;
    initialised_ = true;
    return S_OK;
  }

  // The whole picture's indices, top row first, made on the first call.
  HRESULT OwnRows(const uint8_t** rows) {
    AcquireSRWLockExclusive(&lock_);
    HRESULT result = S_OK;
    if (rows_ == nullptr) {
      const uint64_t width = static_cast<uint64_t>(picture_.width);
      uint8_t* made = PlatformAllocBuffer(width * static_cast<uint64_t>(picture_.height));
      if (made == nullptr) {
        result = E_OUTOFMEMORY;
      } else {
        const PictureRows target = {made, width, kRowsTopDown};
        result = HresultOfPicture(
            ConvertPicturePixels(picture_, bytes_, size_, invertLevels_, target, nullptr, nullptr));
        if (SUCCEEDED(result))
          rows_ = made;
        else
          PlatformFreeBuffer(made);
      }
    }
    *rows = rows_;
    ReleaseSRWLockExclusive(&lock_);
    return result;
  }

  // Guards the change from uninitialised to initialised and the making of rows_. It is not
  // recursive, so code that runs under it must not call Initialised or OwnRows.
  SRWLOCK lock_;
  bool initialised_;
  // Taken from the settings at Initialize; a later change of the settings does not alter this
  // decoder's pixels.
  bool invertLevels_;
  PictureDescription picture_;
  uint8_t* bytes_;
  // The number of bytes actually read, which may be less than the number asked for.
  uint64_t size_;
  // Null until a rectangle smaller than the picture is asked for; then one byte per pixel, width *
  // height bytes without padding.
  uint8_t* rows_;
};

PictureFrame::PictureFrame(PictureDecoder* decoder) : decoder_(decoder) { decoder_->AddRef(); }

// This may be the decoder's last reference and destroy it, so nothing may use decoder_ afterwards.
PictureFrame::~PictureFrame() { decoder_->Release(); }

HRESULT PictureFrame::GetSize(UINT* width, UINT* height) {
  if (width == nullptr || height == nullptr) return E_INVALIDARG;
  *width = static_cast<UINT>(decoder_->Picture().width);
  *height = static_cast<UINT>(decoder_->Picture().height);
  return S_OK;
}

HRESULT PictureFrame::GetPixelFormat(WICPixelFormatGUID* format) {
  if (format == nullptr) return E_INVALIDARG;
  *format = GUID_WICPixelFormat8bppIndexed;
  return S_OK;
}

// The same resolution is reported for each picture, whatever its kind.
HRESULT PictureFrame::GetResolution(double* dpiX, double* dpiY) {
  if (dpiX == nullptr || dpiY == nullptr) return E_INVALIDARG;
  *dpiX = kDotsPerInch;
  *dpiY = kDotsPerInch;
  return S_OK;
}

HRESULT PictureFrame::CopyPalette(IWICPalette* palette) {
  if (palette == nullptr) return E_INVALIDARG;
  WICColor colours[kPaletteEntries];
  // PaletteColours limits its count to kPictureColourCount, and only the entries it has filled are
  // handed to the palette.
  const UINT count = PaletteColours(decoder_->Picture(), colours);
  return palette->InitializeCustom(colours, count);
}

// Checks the host's rectangle and buffer before anything is written, since CopyIndices relies on a
// rectangle that is inside the picture and not empty. A null rectangle means the whole picture.
HRESULT PictureFrame::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
  const PictureDescription& picture = decoder_->Picture();
  WICRect area = {0, 0, picture.width, picture.height};
  if (rect != nullptr) area = *rect;
  // The sums are made in 64 bits because X and Width come from the host: an X of 2147483647 with a
  // Width of 1 would overflow an INT and could pass for a position inside.
  if (area.X < 0 || area.Y < 0 || area.Width < 0 || area.Height < 0 ||
      static_cast<int64_t>(area.X) + area.Width > picture.width ||
      static_cast<int64_t>(area.Y) + area.Height > picture.height)
    return E_INVALIDARG;
  // An empty rectangle succeeds even with a null buffer. It must leave here, because the size
  // below uses Height - 1.
  if (area.Width == 0 || area.Height == 0) return S_OK;
  if (buffer == nullptr || stride < static_cast<UINT>(area.Width)) return E_INVALIDARG;
  // The last row needs only its pixels, not a full stride: 10 rows of 100 pixels at stride 128
  // need 128 * 9 + 100 = 1252 bytes, not 1280.
  const uint64_t needed = static_cast<uint64_t>(stride) * static_cast<uint64_t>(area.Height - 1) +
                          static_cast<uint64_t>(area.Width);
  if (needed > bufferSize) return WINCODEC_ERR_INSUFFICIENTBUFFER;
  return decoder_->CopyIndices(area, stride, buffer);
}

}  // namespace

HRESULT CreatePictureDecoder(REFIID iid, void** object) {
  return CreateComObject<PictureDecoder>(iid, object);
}
