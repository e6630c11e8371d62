// The thumbnail handler as Explorer uses it: CoCreateInstance, then
// IInitializeWithStream::Initialize with the file's stream, then
// GetThumbnail at several sizes. The bitmap's size and alpha, and its pixels
// against the converter's picture enlarged by the same whole factor; a
// pack's thumbnail is its first picture's; damaged files are refused.
#include <gtest/gtest.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <string>
#include <vector>

#include "testhost/sample_packs.h"
#include "testhost/sample_pictures.h"
#include "tests/wic/wic_probe.h"
#include "wic/wic_ids.h"

namespace {

// What ThumbnailOf got. `result` is the first failing step's code; when creating, initializing or
// asking the handler fails, the size stays 0 x 0 and `bgra` empty, so tests check `result` before
// they look at the rest.
struct Bitmap {
  HRESULT result;
  WTS_ALPHATYPE alpha;
  int width;
  int height;
  Bytes bgra;  // rows from the top, 4 x width bytes apart
};

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The file's stream as the shell hands it over: with the file's name.
ComPtr<IStream> FileStream(const std::wstring& path) {
  ComPtr<IStream> stream;
  // Denying writers still lets other readers in, so a second stream on the same file can open
  // while a handler still holds the first.
  SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                         nullptr, &stream);
  return stream;
}

// Makes a new handler for every call, since one handler takes a single Initialize. Each step runs
// only when the one before succeeded, and the pixels are copied out so that the GDI handle need
// not outlive the call.
Bitmap ThumbnailOf(IStream* stream, UINT side) {
  Bitmap bitmap = {E_FAIL, WTSAT_UNKNOWN, 0, 0, {}};
  ComPtr<IInitializeWithStream> initialize;
  ComPtr<IThumbnailProvider> provider;
  bitmap.result =
      CoCreateInstance(kThumbnailClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&initialize));
  if (SUCCEEDED(bitmap.result)) bitmap.result = initialize->Initialize(stream, STGM_READ);
  if (SUCCEEDED(bitmap.result)) bitmap.result = initialize.As(&provider);
  HBITMAP handle = nullptr;
  if (SUCCEEDED(bitmap.result)) bitmap.result = provider->GetThumbnail(side, &handle, &bitmap.alpha);
  if (FAILED(bitmap.result)) return bitmap;
  // The rows as the shell draws them, from the top, whatever the bitmap's
  // own order.
  BITMAP header = {};
  if (GetObjectW(handle, sizeof header, &header) != sizeof header || header.bmBitsPixel != 32) {
    bitmap.result = E_UNEXPECTED;  // not a 32-bit bitmap
  } else {
    bitmap.width = header.bmWidth;
    bitmap.height = header.bmHeight;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bitmap.width;
    // A negative height asks GetDIBits for rows from the top; a positive one would give them
    // bottom first, and the comparisons with WIC's pixels would fail.
    info.bmiHeader.biHeight = -bitmap.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap.bgra.assign(static_cast<size_t>(4) * bitmap.width * bitmap.height, 0);
    HDC screen = GetDC(nullptr);
    // GetDIBits returns the number of rows it copied, so a partial copy counts as a failure too.
    if (GetDIBits(screen, handle, 0, bitmap.height, bitmap.bgra.data(), &info, DIB_RGB_COLORS) !=
        bitmap.height)
      bitmap.result = E_UNEXPECTED;
    ReleaseDC(nullptr, screen);
  }
  // GetThumbnail hands the bitmap to its caller, who must delete it; this runs after both branches
  // above.
  DeleteObject(handle);
  return bitmap;
}

// Each pixel of `picture` as a factor x factor block.
Bytes Enlarged(const WicPicture& picture, int factor) {
  const size_t width = picture.width * factor;
  Bytes out(width * picture.height * factor * 4);
  // Integer division maps an enlarged pixel back to its source: with factor 3, columns 0 to 2 read
  // source column 0 and columns 3 to 5 read column 1.
  for (size_t y = 0; y < picture.height * factor; ++y)
    for (size_t x = 0; x < width; ++x)
      memcpy(&out[(y * width + x) * 4], &picture.bgra[((y / factor) * picture.width + x / factor) * 4], 4);
  return out;
}

// Gives each test a fresh folder with the sample pictures and the packs built from them. gtest
// runs TearDown after a failed test too, so settings one test wrote do not reach the next.
class WicThumbnailTest : public testing::Test {
 protected:
  void SetUp() override {
    factory_ = NewFactory();
    ASSERT_TRUE(factory_);
    folder_ = MakeWideScratchFolder();
    ASSERT_FALSE(folder_.empty());
    const std::vector<SamplePicture> pictures = BuildSamplePictures();
    for (const SamplePicture& sample : pictures) ASSERT_TRUE(Write(sample));
    for (const SamplePicture& pack : BuildSamplePacks(pictures)) ASSERT_TRUE(Write(pack));
    first_ = pictures.front().fileName;
  }
  void TearDown() override {
    DeleteSettings();
    RemoveWideFolder(folder_);
  }

  bool Write(const SamplePicture& sample) {
    return WriteWideFile(Path(sample.fileName), sample.bytes) && (names_.push_back(sample.fileName), true);
  }
  std::wstring Path(const std::string& name) { return folder_ + L"\\" + Wide(name); }

  ComPtr<IWICImagingFactory> factory_;
  std::wstring folder_;
  std::vector<std::string> names_;
  std::string first_;
};

TEST_F(WicThumbnailTest, PicturesAreEnlargedByWholeFactorsWithTheirAlpha) {
  // Thumbnails look as the converter shows pictures by default, whatever the
  // plug-in's settings say.
  ASSERT_TRUE(WriteSettings(2 | 4, 0x00123456));
  // The sprite is asked for twice: at 256 it grows fourfold, while at 70 it keeps its own size
  // rather than being stretched by a fraction to fill the square.
  const struct {
    const char* name;
    UINT side;
    int factor;
  } cases[] = {
      {"gradient.pgd", 256, 2}, {"masked.pgd", 1024, 10}, {"mono.pgd", 128, 1},
      {"icon.pid", 96, 3},      {"sprite.psp", 256, 4},   {"sprite.psp", 70, 1},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(testing::Message() << expected.name << " at " << expected.side);
    const std::wstring png =
        ConvertedPng(Path(expected.name), Path(expected.name) + L".png", L"--icons --sprites");
    ASSERT_FALSE(png.empty());
    // Decoded through WIC, the PNG has the same layout as Bitmap, BGRA rows from the top without
    // padding, so the two can be compared byte for byte.
    const WicPicture converted = DecodeFile(factory_.Get(), png);
    ASSERT_EQ(S_OK, converted.result);
    const Bitmap got = ThumbnailOf(FileStream(Path(expected.name)).Get(), expected.side);
    ASSERT_EQ(S_OK, got.result);
    EXPECT_EQ(WTSAT_ARGB, got.alpha);
    EXPECT_EQ(static_cast<int>(converted.width) * expected.factor, got.width);
    EXPECT_EQ(static_cast<int>(converted.height) * expected.factor, got.height);
    EXPECT_TRUE(Enlarged(converted, expected.factor) == got.bgra) << "other pixels than the converter's";
  }
}

// When a picture is reduced, its longer side becomes exactly the side asked for and the shorter
// one follows in proportion, so no whole factor applies here.
TEST_F(WicThumbnailTest, LargerPicturesAreReducedToFit) {
  const Bitmap gradient = ThumbnailOf(FileStream(Path("gradient.pgd")).Get(), 32);
  ASSERT_EQ(S_OK, gradient.result);
  EXPECT_EQ(32, gradient.width);
  EXPECT_EQ(22, gradient.height);
  // The masked disc: transparent in the corner, opaque in its rings.
  const Bitmap masked = ThumbnailOf(FileStream(Path("masked.pgd")).Get(), 48);
  ASSERT_EQ(S_OK, masked.result);
  ASSERT_EQ(48, masked.width);
  ASSERT_EQ(32, masked.height);
  EXPECT_EQ(0, masked.bgra[3]);
  // Alpha is the fourth byte of a pixel: in a bitmap 48 wide, row 16, column 11 is pixel 779,
  // whose alpha is byte 3119.
  EXPECT_EQ(255, masked.bgra[(16 * 48 + 11) * 4 + 3]);
}

TEST_F(WicThumbnailTest, APackShowsItsFirstPicture) {
  for (const UINT side : {256u, 40u}) {
    const Bitmap picture = ThumbnailOf(FileStream(Path(first_)).Get(), side);
    ASSERT_EQ(S_OK, picture.result);
    for (const char* pack : {"pictures.par", "pictures.pva", "pictures.fpk"}) {
      SCOPED_TRACE(testing::Message() << pack << " at " << side);
      const Bitmap got = ThumbnailOf(FileStream(Path(pack)).Get(), side);
      ASSERT_EQ(S_OK, got.result);
      EXPECT_EQ(picture.width, got.width);
      EXPECT_EQ(picture.height, got.height);
      EXPECT_TRUE(picture.bgra == got.bgra);
    }
  }
}

TEST_F(WicThumbnailTest, DamagedFilesAndWrongCallsAreRefused) {
  Bytes pack;
  ASSERT_TRUE(ReadWideFile(Path("pictures.par"), &pack));
  pack.resize(40);  // the table cut short
  ASSERT_TRUE(WriteWideFile(Path("cut.par"), pack));
  Bytes noise(1000);
  // A fixed formula gives the same bytes in every run: i = 1 gives 7919 >> 3 = 989, whose low byte
  // is 221.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
  ASSERT_TRUE(WriteWideFile(Path("noise.pgd"), noise));
  for (const char* name : {"cut.par", "noise.pgd"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FAILED(ThumbnailOf(FileStream(Path(name)).Get(), 96).result));
  }
  // An icon is told by its name, which a stream of bare bytes lacks.
  Bytes icon;
  ASSERT_TRUE(ReadWideFile(Path("icon.pid"), &icon));
  // The same bytes at the same side succeed in the first test, where the stream carries the file's
  // name.
  EXPECT_TRUE(FAILED(ThumbnailOf(StreamOf(icon).Get(), 96).result));

  ComPtr<IThumbnailProvider> provider;
  ASSERT_EQ(S_OK,
            CoCreateInstance(kThumbnailClassId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&provider)));
  HBITMAP bitmap = nullptr;
  WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
  EXPECT_EQ(E_UNEXPECTED, provider->GetThumbnail(96, &bitmap, &alpha));
  ComPtr<IInitializeWithStream> initialize;
  // The refused GetThumbnail must leave the handler able to take its stream.
  ASSERT_EQ(S_OK, provider.As(&initialize));
  ASSERT_EQ(S_OK, initialize->Initialize(FileStream(Path(first_)).Get(), STGM_READ));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED),
            initialize->Initialize(FileStream(Path(first_)).Get(), STGM_READ));
  // The handler has its stream now, so the zero side alone is the reason for this refusal.
  EXPECT_EQ(E_INVALIDARG, provider->GetThumbnail(0, &bitmap, &alpha));
  EXPECT_EQ(nullptr, bitmap);
}

}  // namespace
