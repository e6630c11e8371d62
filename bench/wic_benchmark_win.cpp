// The WIC decoder against WIC's own PNG decoder on the same picture, in one
// run: the screen-sized sample and a 4096 x 4096 masked 2-bit picture, each
// as a PGD file and as the converter's PNG of it. A decode is
// CreateDecoderFromFilename, GetFrame and CopyPixels of the whole frame in
// its own pixel format, and again through WICConvertBitmapSource to
// 32bppBGRA, as a viewer asks for it; then the same with each decoder made
// by CoCreateInstance and initialised with a stream, which leaves out the
// factory's search (Wine makes its own decoders without COM, a decoder of
// another DLL through COM). The two files take turns, nine times each; it
// prints the medians and the ratio of ours to the PNG's. Speed is
// reported, never judged; it fails only when a decode fails or the two
// give other pixels. Needs the DLL registered (regsvr32).
//   wic_benchmark_win.exe CONVERTER.exe [--runs N]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/benchmark_cases.h"
#include "testhost/sample_pictures.h"
#include "tests/wic/wic_probe.h"
#include "wic/wic_ids.h"

namespace {

const int kRepetitions = 9;

double Now() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// How a decode starts: the factory finds the decoder for the file, or the
// decoder of the format is made by CoCreateInstance and initialised with a
// stream over the file's bytes, which leaves out the search.
enum Start { kFromFilename, kKnownDecoder };

// One decode, in the frame's own format (converted is false) or in
// 32bppBGRA; its time in milliseconds, or a negative number on failure.
double DecodeOnce(IWICImagingFactory* factory, const std::wstring& path, const CLSID& decoderClass,
                  Start start, bool converted, Bytes* pixels) {
  ComPtr<IStream> stream;
  if (start == kKnownDecoder) {
    Bytes bytes;
    if (!ReadWideFile(path, &bytes)) return -1;
    stream = StreamOf(bytes);
  }
  const double begin = Now();
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> source;
  HRESULT result = S_OK;
  if (start == kFromFilename) {
    result = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, &decoder);
  } else {
    result = CoCreateInstance(decoderClass, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder));
    if (SUCCEEDED(result)) result = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
  }
  if (SUCCEEDED(result)) result = decoder->GetFrame(0, &frame);
  if (SUCCEEDED(result)) {
    if (converted)
      result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), &source);
    else
      source = frame;
  }
  UINT width = 0;
  UINT height = 0;
  UINT stride = 0;
  if (SUCCEEDED(result)) result = source->GetSize(&width, &height);
  if (SUCCEEDED(result)) {
    WICPixelFormatGUID format;
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo> formatInfo;
    UINT bits = 32;
    if (!converted && SUCCEEDED(source->GetPixelFormat(&format)) &&
        SUCCEEDED(factory->CreateComponentInfo(format, &info)) && SUCCEEDED(info.As(&formatInfo)))
      formatInfo->GetBitsPerPixel(&bits);
    stride = (width * bits + 7) / 8;
    pixels->resize(static_cast<size_t>(stride) * height);
    result = source->CopyPixels(nullptr, stride, static_cast<UINT>(pixels->size()), pixels->data());
  }
  const double end = Now();
  return SUCCEEDED(result) ? end - begin : -1;
}

struct Case {
  const char* name;
  std::wstring picture;
  std::wstring png;
};

bool Measure(IWICImagingFactory* factory, const Case& measured, Start start, bool converted) {
  std::vector<double> ours;
  std::vector<double> png;
  Bytes ourPixels;
  Bytes pngPixels;
  for (int i = 0; i < kRepetitions; ++i) {
    const double a = DecodeOnce(factory, measured.picture, kDecoderClassId, start, converted, &ourPixels);
    const double b = DecodeOnce(factory, measured.png, CLSID_WICPngDecoder, start, converted, &pngPixels);
    if (a < 0 || b < 0) {
      fprintf(stderr, "%s: a decode failed\n", measured.name);
      return false;
    }
    ours.push_back(a);
    png.push_back(b);
  }
  if (converted && ourPixels != pngPixels) {
    fprintf(stderr, "%s: the PGD and its PNG give other pixels\n", measured.name);
    return false;
  }
  const double mine = Median(ours);
  const double theirs = Median(png);
  printf("  %-20s %-15s %-10s PGD %8.3f ms  PNG %8.3f ms  PGD/PNG %.2f\n", measured.name,
         start == kFromFilename ? "from file name" : "known decoder", converted ? "32bppBGRA" : "own format",
         mine, theirs, mine / theirs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: wic_benchmark_win CONVERTER.exe [--runs N]\n");
    return 64;
  }
  converterPath = std::wstring(argv[1], argv[1] + strlen(argv[1]));
  int runs = 1;
  if (argc == 4 && strcmp(argv[2], "--runs") == 0) runs = atoi(argv[3]);
  ComThread com;
  ComPtr<IWICImagingFactory> factory = NewFactory();
  const std::wstring folder = MakeWideScratchFolder();
  if (!factory || folder.empty()) {
    fprintf(stderr, "no WIC factory or no scratch folder\n");
    return 1;
  }
  // The defaults: levels inverted, the transparent colour green.
  DeleteSettings();

  struct Source {
    const char* name;
    const char* file;
    Bytes bytes;
  } sources[] = {
      {"sample 128x88 2-bit", "gradient.pgd", BuildSamplePictures()[0].bytes},
      {"4096x4096 masked", "masked-4096.pgd", BenchPictureFile(2, true)},
  };
  std::vector<Case> cases;
  for (const Source& source : sources) {
    const std::wstring picture =
        folder + L"\\" + std::wstring(source.file, source.file + strlen(source.file));
    if (!WriteWideFile(picture, source.bytes) || ConvertedPng(picture, picture + L".png", L"").empty()) {
      fprintf(stderr, "%s: the picture or its PNG could not be written\n", source.name);
      RemoveWideFolder(folder);
      return 1;
    }
    cases.push_back({source.name, picture, picture + L".png"});
  }

  bool ok = true;
  for (int run = 1; run <= runs && ok; ++run) {
    printf("run %d: median of %d decodes each, taking turns\n", run, kRepetitions);
    for (const Case& measured : cases)
      for (const Start start : {kFromFilename, kKnownDecoder})
        for (const bool converted : {false, true})
          ok = ok && Measure(factory.Get(), measured, start, converted);
  }
  RemoveWideFolder(folder);
  return ok ? 0 : 1;
}
