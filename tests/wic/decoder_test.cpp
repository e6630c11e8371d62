// The decoder through the real WIC factory, as a WIC program opens a file:
// every sample gives the converter's pixels (its PNG, with the transparent
// colour transparent, decoded by WIC's own PNG decoder) under the settings
// the registry holds at each decode; damaged files are refused; and the
// decoder's and the frame's answers, rectangles and strides among them.
#include <gtest/gtest.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "formats/picture_format.h"
#include "testhost/sample_pictures.h"
#include "tests/wic/wic_probe.h"
#include "wic/wic_ids.h"

namespace {

// The settings' flag bits, one bit each so that they can be joined: all three together make 7. A
// flag left out is switched off, as the tests that write kIcons | kSprites or kInvert alone rely
// on.
const DWORD kInvert = 1;
const DWORD kIcons = 2;
const DWORD kSprites = 4;
const DWORD kEverything = kInvert | kIcons | kSprites;
// A colour with red in bits 16 to 23 and a top byte of zero. Read as a WICColor, where the top
// byte is alpha, it is therefore fully transparent as it stands.
const DWORD kGreen = 0x0000FF00;

// Widens char by char with no code page, so it is right for ASCII names only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// One picture both as a file on disk and as bytes in memory, so that a test can decode it by path
// and from a stream.
struct Sample {
  std::string name;
  std::wstring path;
  Bytes bytes;
};

// Each test gets its own factory, scratch folder and set of sample files. The settings lie outside
// the process, so a test sets or deletes them before it decodes.
class WicDecoderTest : public testing::Test {
 protected:
  void SetUp() override {
    factory_ = NewFactory();
    // A fatal failure in SetUp skips the test's body, but TearDown still runs.
    ASSERT_TRUE(factory_) << "no WIC factory";
    folder_ = MakeWideScratchFolder();
    ASSERT_FALSE(folder_.empty());
    for (const SamplePicture& sample : BuildSamplePictures()) {
      const std::wstring path = folder_ + L"\\" + Wide(sample.fileName);
      ASSERT_TRUE(WriteWideFile(path, sample.bytes));
      samples_.push_back({sample.fileName, path, sample.bytes});
    }
  }
  void TearDown() override {
    // Settings outlive the test that wrote them, so they are deleted lest the next test start from
    // them.
    DeleteSettings();
    RemoveWideFolder(folder_);
  }

  // The reference points into samples_, which stays unchanged after SetUp, so it holds for the
  // whole test. An unknown name fails the test without stopping it and gives the first sample,
  // since a reference must refer to something.
  const Sample& Named(const std::string& name) {
    for (const Sample& sample : samples_)
      if (sample.name == name) return sample;
    ADD_FAILURE() << "no sample " << name;
    return samples_.front();
  }

  // The converter's PNG of a picture under `options`, and its path.
  std::wstring ConverterPng(const std::wstring& input, const std::wstring& options) {
    // The counter gives converted-1.png, converted-2.png and so on, so a later conversion in the
    // same test does not overwrite an earlier PNG.
    const std::wstring png =
        ConvertedPng(input, folder_ + L"\\converted-" + std::to_wstring(++converted_) + L".png", options);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has one to
    // return.
    EXPECT_FALSE(png.empty()) << "the converter failed";
    return png;
  }

  // That PNG as WIC decodes it: by its own PNG decoder.
  WicPicture Converted(const std::wstring& input, const std::wstring& options) {
    const WicPicture picture = DecodeFile(factory_.Get(), ConverterPng(input, options));
    EXPECT_EQ(S_OK, picture.result);
    // Without this check a decoder of ours that took PNG files as well would be compared with
    // itself.
    EXPECT_TRUE(picture.container == GUID_ContainerFormatPng) << "not WIC's PNG decoder";
    return picture;
  }

  // A new decoder of ours, initialised with `bytes`.
  ComPtr<IWICBitmapDecoder> OurDecoder(const Bytes& bytes, HRESULT* result) {
    // Created by class ID, past the factory's choice among decoders, so *result is this decoder's
    // own answer. The pointer returned may be set although Initialize failed: look at *result
    // first.
    ComPtr<IWICBitmapDecoder> decoder;
    *result = CoCreateInstance(kDecoderClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder));
    if (SUCCEEDED(*result))
      *result = decoder->Initialize(StreamOf(bytes).Get(), WICDecodeMetadataCacheOnDemand);
    return decoder;
  }

  ComPtr<IWICImagingFactory> factory_;
  std::wstring folder_;
  std::vector<Sample> samples_;
  // Conversions made so far in this test, for unique file names.
  int converted_ = 0;
};

// A failed ASSERT leaves only this helper; the calling test goes on. The pixels are compared
// inside EXPECT_TRUE so that a mismatch prints a sentence and no bytes. The result of `expected`
// is for the caller to have checked.
void ExpectSamePicture(const WicPicture& expected, const WicPicture& got) {
  ASSERT_EQ(S_OK, got.result);
  EXPECT_EQ(expected.width, got.width);
  EXPECT_EQ(expected.height, got.height);
  EXPECT_TRUE(expected.bgra == got.bgra) << "other pixels than the converter's";
}

TEST_F(WicDecoderTest, EverySampleGivesTheConvertersPixels) {
  ASSERT_TRUE(WriteSettings(kEverything, kGreen));
  for (const Sample& sample : samples_) {
    SCOPED_TRACE(sample.name);
    // The options mirror the registry's flags: kIcons and kSprites are named, while inversion
    // needs no option because the converter does it unless given --no-invert.
    const WicPicture expected = Converted(sample.path, L"--icons --sprites");
    for (const WicPicture& got :
         {DecodeFile(factory_.Get(), sample.path), DecodeBytes(factory_.Get(), sample.bytes)}) {
      // Equal pixels alone would not show which decoder the factory chose.
      EXPECT_TRUE(got.container == kContainerFormat) << "not this decoder";
      ExpectSamePicture(expected, got);
    }
  }
}

TEST_F(WicDecoderTest, TheSettingsKeyChangesTheNextDecode) {
  const Sample& masked = Named("masked.pgd");
  const Sample& sprite = Named("sprite.psp");
  ASSERT_TRUE(WriteSettings(kEverything, kGreen));
  // Kept for two later comparisons: it must differ under the second settings and come back under
  // the third.
  const WicPicture before = DecodeFile(factory_.Get(), masked.path);
  ASSERT_EQ(S_OK, before.result);

  // Levels as the device has them, and another transparent colour.
  ASSERT_TRUE(WriteSettings(kIcons | kSprites, 0x00123456));
  for (const Sample* sample : {&masked, &sprite}) {
    SCOPED_TRACE(sample->name);
    // -t 123456 is the 0x00123456 written above, and --no-invert stands for the missing kInvert.
    const WicPicture expected = Converted(sample->path, L"--icons --sprites --no-invert -t 123456");
    ExpectSamePicture(expected, DecodeFile(factory_.Get(), sample->path));
  }
  // Shows that the new settings matter for this sample; otherwise the comparisons above could pass
  // with the old ones still in force.
  EXPECT_FALSE(before.bgra == DecodeFile(factory_.Get(), masked.path).bgra);

  // Icons and sprites switched off: only PGD pictures are known.
  ASSERT_TRUE(WriteSettings(kInvert, kGreen));
  EXPECT_TRUE(FAILED(DecodeFile(factory_.Get(), sprite.path).result));
  EXPECT_TRUE(FAILED(DecodeFile(factory_.Get(), Named("icon.pid").path).result));
  // The inversion and colour of the first decode are back, so nothing of the second settings may
  // linger in the factory or the decoder. The icon and sprite flags make no difference to a PGD.
  ExpectSamePicture(before, DecodeFile(factory_.Get(), masked.path));
}

// A linear congruential generator, so a seed gives the same bytes on every run. Unsigned
// arithmetic wraps by definition, and bits 16 to 23 are taken because the lowest bits repeat after
// short cycles. Seed 1 becomes 1103527590, whose first byte is 0xC6.
Bytes RandomBytes(size_t count, unsigned seed) {
  Bytes bytes(count);
  for (uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

TEST_F(WicDecoderTest, DamagedAndForeignFilesAreRefused) {
  // Sizes that are no multiple of 24, lest they be sprites.
  Bytes cut = Named("gradient.pgd").bytes;
  // The size field still tells the old length, unlike in WithPixelDataCut, so here the file
  // contradicts its own header.
  cut.resize(cut.size() - 101);
  Bytes narrow = Named("gradient.pgd").bytes;
  // Byte 10 is the low byte of the little-endian width.
  narrow[10] = 12;  // a width that is no multiple of 8
  Bytes magicThenNoise = RandomBytes(777, 3);
  // Exactly four bytes, without the literal's closing zero: the signature matches and the fields
  // behind it are noise.
  memcpy(magicThenNoise.data(), "PMBP", 4);
  // The fixed lengths 1001, 257, 777, 13 and 19 each leave a remainder when divided by 24. The
  // empty file is the exception, as 0 is a multiple. The last case stops one byte short of the
  // 20-byte header.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"random bytes", RandomBytes(1001, 1)},
      {"random bytes, one past an icon", RandomBytes(257, 2)},
      {"the magic, then noise", magicThenNoise},
      {"a PGD cut short", cut},
      {"a PGD of width 12", narrow},
      {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"an empty file, which would be a sprite of no pixels", Bytes{}},
      {"a header and nothing more",
       Bytes(Named("gradient.pgd").bytes.begin(), Named("gradient.pgd").bytes.begin() + 19)},
  };
  ASSERT_TRUE(WriteSettings(kEverything, kGreen));
  int index = 0;
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.what);
    // The extension is .pgd whatever the content, so a refusal has to come from the bytes.
    const std::wstring path = folder_ + L"\\damaged-" + std::to_wstring(++index) + L".pgd";
    ASSERT_TRUE(WriteWideFile(path, damaged.bytes));
    EXPECT_TRUE(FAILED(DecodeFile(factory_.Get(), path).result));
    EXPECT_TRUE(FAILED(DecodeBytes(factory_.Get(), damaged.bytes).result));
    HRESULT result = S_OK;
    OurDecoder(damaged.bytes, &result);
    EXPECT_TRUE(FAILED(result));
    ComPtr<IWICBitmapDecoder> decoder;
    ASSERT_EQ(S_OK, CoCreateInstance(kDecoderClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder)));
    // Starts at 1 so that the 0 expected below proves the decoder wrote it. For a stream it cannot
    // decode, QueryCapability still succeeds and reports no capabilities.
    DWORD capability = 1;
    EXPECT_EQ(S_OK, decoder->QueryCapability(StreamOf(damaged.bytes).Get(), &capability));
    EXPECT_EQ(0u, capability);
  }
}

// The same picture with its pixel data cut to `kept` bytes, its size field
// saying so.
Bytes WithPixelDataCut(const Bytes& picture, size_t kept) {
  Bytes cut(picture.begin(), picture.begin() + static_cast<long>(kPgdHeaderSize + kept));
  const uint32_t size = static_cast<uint32_t>(cut.size());
  // The size field lies at offset 4, is little-endian and counts the header too: a header with no
  // data holds 14 00 00 00, which is 20.
  memcpy(cut.data() + 4, &size, 4);
  return cut;
}

// A picture is handed out only when at least half of the pixel data its
// header declares is there (the rest shows as zero, as the converter shows
// it); the 20-byte header of 32760 x 32767 masked pixels is refused when the
// decoder is initialised instead of costing gigabytes.
TEST_F(WicDecoderTest, APictureMostlyWithoutItsPixelDataIsRefused) {
  const Bytes& gradient = Named("gradient.pgd").bytes;
  const size_t data = gradient.size() - kPgdHeaderSize;
  // In the first case f8 7f is 0x7FF8 = 32760 and ff 7f is 0x7FFF = 32767. That width is a
  // multiple of 8, so the width rule does not refuse it; the missing data must. The other two lie
  // on either side of one half: of 3000 bytes, 1000 would be too few and 2000 enough.
  const struct {
    const char* what;
    Bytes bytes;
    HRESULT expected;
  } cases[] = {
      {"20 bytes declaring 32760 x 32767 masked pixels",
       Bytes{0x50, 0x4d, 0x42, 0x50, 0x14, 0x00, 0x00, 0x00, 0x02, 0x01,
             0xf8, 0x7f, 0xff, 0x7f, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00},
       WINCODEC_ERR_BADIMAGE},
      {"a third of the pixel data", WithPixelDataCut(gradient, data / 3), WINCODEC_ERR_BADIMAGE},
      {"two thirds of the pixel data", WithPixelDataCut(gradient, data * 2 / 3), S_OK},
  };
  ASSERT_TRUE(WriteSettings(kEverything, kGreen));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT result = S_OK;
    ComPtr<IWICBitmapDecoder> decoder = OurDecoder(c.bytes, &result);
    EXPECT_EQ(c.expected, result);
    const WicPicture got = DecodeBytes(factory_.Get(), c.bytes);
    // Through the factory only success or failure is compared, since its error code need not be
    // the decoder's.
    EXPECT_EQ(SUCCEEDED(c.expected), SUCCEEDED(got.result));
    if (SUCCEEDED(c.expected)) {
      // Bytes 10 and 11 are the width, low byte first: 60 00 would be 96. The cut pictures keep
      // this header field.
      EXPECT_EQ(static_cast<UINT>(gradient[10] | gradient[11] << 8), got.width);
    }
  }
}

TEST_F(WicDecoderTest, AFileAnotherFormatKnowsBySignatureIsLeftToIt) {
  // A PNG padded to a multiple of 24 bytes would be a sprite by its size.
  ASSERT_TRUE(WriteSettings(kEverything, kGreen));
  const std::wstring png = ConverterPng(Named("mono.pgd").path, L"");
  Bytes bytes;
  ASSERT_TRUE(ReadWideFile(png, &bytes));
  const WicPicture expected = DecodeFile(factory_.Get(), png);
  // Adds from 1 to 24 zeros: 100 bytes become 120, and so do 96. A PNG ends at its IEND chunk, so
  // its picture stays the same.
  bytes.resize((bytes.size() / 24 + 1) * 24, 0);
  // The name says sprite as well as the size, so only the signature speaks for PNG.
  const std::wstring padded = folder_ + L"\\padded.psp";
  ASSERT_TRUE(WriteWideFile(padded, bytes));
  const WicPicture got = DecodeFile(factory_.Get(), padded);
  EXPECT_TRUE(got.container == GUID_ContainerFormatPng);
  ExpectSamePicture(expected, got);
  HRESULT result = S_OK;
  // Asked directly, with no factory to choose another decoder, ours must refuse by itself, and as
  // an unknown format rather than as a bad image.
  OurDecoder(bytes, &result);
  EXPECT_EQ(WINCODEC_ERR_UNKNOWNIMAGEFORMAT, result);
}

TEST_F(WicDecoderTest, DecoderAndFrameAnswerAsWicExpects) {
  // With no settings key the decoder must still work.
  DeleteSettings();
  ComPtr<IWICBitmapDecoder> decoder;
  ASSERT_EQ(S_OK, CoCreateInstance(kDecoderClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder)));
  UINT count = 0;
  EXPECT_EQ(WINCODEC_ERR_NOTINITIALIZED, decoder->GetFrameCount(&count));

  // QueryCapability leaves the stream where it was.
  ComPtr<IStream> stream = StreamOf(Named("masked.pgd").bytes);
  LARGE_INTEGER five;
  // Neither the start nor the end, so a decoder that rewinds the stream or leaves it where reading
  // stopped is noticed. The picture begins at 0, so it must be found although the stream stands at
  // 5.
  five.QuadPart = 5;
  ASSERT_EQ(S_OK, stream->Seek(five, STREAM_SEEK_SET, nullptr));
  DWORD capability = 0;
  ASSERT_EQ(S_OK, decoder->QueryCapability(stream.Get(), &capability));
  EXPECT_NE(0u, capability & WICBitmapDecoderCapabilityCanDecodeAllImages);
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULARGE_INTEGER position;
  // Moving by zero from the current position only reports that position.
  ASSERT_EQ(S_OK, stream->Seek(zero, STREAM_SEEK_CUR, &position));
  EXPECT_EQ(5u, position.QuadPart);

  ASSERT_EQ(S_OK, decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
  // A decoder takes one stream in its life; even the same stream again is refused.
  EXPECT_EQ(WINCODEC_ERR_WRONGSTATE, decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
  GUID container = GUID_NULL;
  ASSERT_EQ(S_OK, decoder->GetContainerFormat(&container));
  EXPECT_TRUE(container == kContainerFormat);

  ComPtr<IWICBitmapDecoderInfo> info;
  ASSERT_EQ(S_OK, decoder->GetDecoderInfo(&info));
  CLSID classId = GUID_NULL;
  ASSERT_EQ(S_OK, info->GetCLSID(&classId));
  EXPECT_TRUE(classId == kDecoderClassId);
  wchar_t text[256] = {};
  UINT length = 0;
  ASSERT_EQ(S_OK, info->GetFileExtensions(256, text, &length));
  EXPECT_STREQ(L".pgd,.pid,.psp", text);
  ASSERT_EQ(S_OK, info->GetMimeTypes(256, text, &length));
  EXPECT_STREQ(L"image/x-pece-pgd,image/x-pece-pid,image/x-pece-psp", text);
  ASSERT_EQ(S_OK, info->GetFriendlyName(256, text, &length));
  EXPECT_STREQ(L"Dravello P/ECE picture decoder", text);

  ASSERT_EQ(S_OK, decoder->GetFrameCount(&count));
  EXPECT_EQ(1u, count);
  ComPtr<IWICBitmapFrameDecode> frame;
  // With one frame, index 0 is the only valid one.
  EXPECT_EQ(WINCODEC_ERR_FRAMEMISSING, decoder->GetFrame(1, &frame));
  ComPtr<IWICPalette> palette;
  ASSERT_EQ(S_OK, factory_->CreatePalette(&palette));
  // The palette belongs to the frame; the container has none of its own.
  EXPECT_EQ(WINCODEC_ERR_PALETTEUNAVAILABLE, decoder->CopyPalette(palette.Get()));
  ComPtr<IWICBitmapSource> source;
  ComPtr<IWICMetadataQueryReader> reader;
  EXPECT_EQ(WINCODEC_ERR_UNSUPPORTEDOPERATION, decoder->GetPreview(&source));
  EXPECT_EQ(WINCODEC_ERR_CODECNOTHUMBNAIL, decoder->GetThumbnail(&source));
  EXPECT_EQ(WINCODEC_ERR_UNSUPPORTEDOPERATION, decoder->GetMetadataQueryReader(&reader));
  EXPECT_EQ(WINCODEC_ERR_UNSUPPORTEDOPERATION, decoder->GetColorContexts(0, nullptr, &count));

  ASSERT_EQ(S_OK, decoder->GetFrame(0, &frame));
  UINT width = 0;
  UINT height = 0;
  ASSERT_EQ(S_OK, frame->GetSize(&width, &height));
  EXPECT_EQ(96u, width);
  EXPECT_EQ(64u, height);
  WICPixelFormatGUID format = GUID_NULL;
  ASSERT_EQ(S_OK, frame->GetPixelFormat(&format));
  // One byte per pixel, which is why the CopyPixels test can take the width as its stride.
  EXPECT_TRUE(format == GUID_WICPixelFormat8bppIndexed);
  double dpiX = 0;
  double dpiY = 0;
  ASSERT_EQ(S_OK, frame->GetResolution(&dpiX, &dpiY));
  // The resolution in dots per inch; that this sample is also 96 pixels wide is a coincidence.
  EXPECT_EQ(96.0, dpiX);
  EXPECT_EQ(96.0, dpiY);
  // A value the answer cannot be, so that the 0 below is known to be written. The frame reports no
  // colour contexts with success, where the decoder calls the question unsupported.
  count = 7;
  EXPECT_EQ(S_OK, frame->GetColorContexts(0, nullptr, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(WINCODEC_ERR_CODECNOTHUMBNAIL, frame->GetThumbnail(&source));
  EXPECT_EQ(WINCODEC_ERR_UNSUPPORTEDOPERATION, frame->GetMetadataQueryReader(&reader));
}

TEST_F(WicDecoderTest, ThePaletteIsThePluginsWithTheTransparentEntryTransparent) {
  ASSERT_TRUE(WriteSettings(kEverything, 0x00123456));
  // Four levels lie 0x55 apart, as 255 / 3 = 85. Pictures with transparency have one entry more,
  // at the end, holding the colour from the settings with alpha 0.
  const struct {
    const char* sample;
    std::vector<WICColor> colours;
  } cases[] = {
      {"gradient.pgd", {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"masked.pgd", {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF, 0x00123456}},
      {"mono.pgd", {0xFF000000, 0xFFFFFFFF}},
      {"icon.pid", {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"sprite.psp", {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF, 0x00123456}},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.sample);
    HRESULT result = S_OK;
    ComPtr<IWICBitmapDecoder> decoder = OurDecoder(Named(expected.sample).bytes, &result);
    ASSERT_EQ(S_OK, result);
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(S_OK, decoder->GetFrame(0, &frame));
    ComPtr<IWICPalette> palette;
    ASSERT_EQ(S_OK, factory_->CreatePalette(&palette));
    ASSERT_EQ(S_OK, frame->CopyPalette(palette.Get()));
    WICColor colours[256] = {};
    UINT count = 0;
    ASSERT_EQ(S_OK, palette->GetColors(256, colours, &count));
    // Compares exactly the entries reported, so a surplus entry fails as a missing one does.
    EXPECT_EQ(expected.colours, std::vector<WICColor>(colours, colours + count));
  }
}

TEST_F(WicDecoderTest, CopyPixelsHonoursEveryRectangleAndStride) {
  ASSERT_TRUE(WriteSettings(kEverything, kGreen));
  for (const char* name : {"gradient.pgd", "mono.pgd", "sprite.psp"}) {
    SCOPED_TRACE(name);
    HRESULT result = S_OK;
    ComPtr<IWICBitmapDecoder> decoder = OurDecoder(Named(name).bytes, &result);
    ASSERT_EQ(S_OK, result);
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_EQ(S_OK, decoder->GetFrame(0, &frame));
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(S_OK, frame->GetSize(&width, &height));
    // The whole picture with no padding between rows is the reference for each rectangle below.
    Bytes whole(static_cast<size_t>(width) * height);
    ASSERT_EQ(S_OK, frame->CopyPixels(nullptr, width, static_cast<UINT>(whole.size()), whole.data()));
    const INT w = static_cast<INT>(width);
    const INT h = static_cast<INT>(height);
    // The whole, the first row, the last row, the last column, an inner piece that starts and ends
    // off a multiple of 8, and all from (8, 2) to the far corner. The inner piece needs a picture
    // of at least 20 x 8.
    const WICRect rectangles[] = {{0, 0, w, h},     {0, 0, w, 1},  {0, h - 1, w, 1},
                                  {w - 1, 0, 1, h}, {3, 5, 17, 3}, {8, 2, w - 8, h - 2}};
    for (const WICRect& rect : rectangles) {
      for (const UINT padding : {0u, 13u}) {
        SCOPED_TRACE(testing::Message() << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height
                                        << " stride +" << padding);
        const UINT stride = static_cast<UINT>(rect.Width) + padding;
        // The smallest buffer allowed: the last row needs no padding. For 17 x 3 with 13 bytes of
        // padding the stride is 30 and the size 2 * 30 + 17 = 77.
        const UINT size = stride * static_cast<UINT>(rect.Height - 1) + static_cast<UINT>(rect.Width);
        // The 16 extra bytes are a guard that CopyPixels is not told of. 0xEE cannot be mistaken
        // for a pixel, as these samples' palettes have at most five entries.
        Bytes got(size + 16, 0xEE);
        ASSERT_EQ(S_OK, frame->CopyPixels(&rect, stride, size, got.data()));
        for (INT row = 0; row < rect.Height; ++row) {
          const uint8_t* expected = whole.data() + static_cast<size_t>(rect.Y + row) * width + rect.X;
          const uint8_t* copied = got.data() + static_cast<size_t>(row) * stride;
          ASSERT_TRUE(std::equal(expected, expected + rect.Width, copied)) << "row " << row;
          // Padding between rows must stay untouched. The last row has none within `size`; what
          // follows it is the guard.
          if (row + 1 < rect.Height) {
            for (UINT pad = 0; pad < padding; ++pad) ASSERT_EQ(0xEE, copied[rect.Width + pad]);
          }
        }
        EXPECT_EQ(0xEE, got[size]) << "written past the rows";
      }
    }
    // After rectangles, the whole picture again.
    Bytes again(whole.size());
    ASSERT_EQ(S_OK, frame->CopyPixels(nullptr, width, static_cast<UINT>(again.size()), again.data()));
    EXPECT_TRUE(again == whole);

    // Each leaves the picture by one pixel: left, top, right by its width, bottom, and right by
    // its position.
    const WICRect outside[] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, w + 1, 1}, {0, h, 1, 1}, {1, 0, w, 1}};
    // The stride is width + 1 so that it suffices for the rectangle of w + 1 pixels too, leaving
    // the rectangle as the only reason to refuse.
    for (const WICRect& rect : outside)
      EXPECT_EQ(E_INVALIDARG, frame->CopyPixels(&rect, width + 1, 1 << 20, again.data()));
    EXPECT_EQ(E_INVALIDARG, frame->CopyPixels(nullptr, width - 1, 1 << 20, again.data()));
    // One byte short of the last row; which error comes back is left open.
    EXPECT_TRUE(FAILED(frame->CopyPixels(nullptr, width, static_cast<UINT>(whole.size() - 1), again.data())));
    // An empty rectangle has nothing to copy, so it succeeds even with a buffer size of 0.
    const WICRect empty = {0, 0, 0, 0};
    EXPECT_EQ(S_OK, frame->CopyPixels(&empty, width, 0, again.data()));
  }
}

}  // namespace
