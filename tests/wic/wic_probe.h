// What the WIC tests share: the real WIC factory, pictures decoded through
// it into 32bppBGRA, the converter run on a sample, and the plug-in's
// settings key.
#pragma once

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "tests/fixtures/picture_builders.h"
#include "tests/wine/scratch_files.h"

using Microsoft::WRL::ComPtr;

// The converter's path, from the test program's first argument.
extern std::wstring converterPath;

// COM for the calling thread, as long as the object lives (multithreaded).
class ComThread {
 public:
  ComThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;

 private:
  HRESULT result_;
};

ComPtr<IWICImagingFactory> NewFactory();

// A picture as a WIC host sees it after WICConvertBitmapSource to
// 32bppBGRA: its decoder's container format, its size and its pixels, rows
// width * 4 bytes apart from the top. `result` is the first failing call's.
struct WicPicture {
  HRESULT result;
  GUID container;
  UINT width;
  UINT height;
  Bytes bgra;
};

// The first frame of a decoder, converted and copied whole.
WicPicture PictureOfDecoder(IWICBitmapDecoder* decoder);
// Through CreateDecoderFromFilename.
WicPicture DecodeFile(IWICImagingFactory* factory, const std::wstring& path);
// Through CreateDecoderFromStream, over the bytes in memory.
WicPicture DecodeBytes(IWICImagingFactory* factory, const Bytes& bytes);

// A stream over a copy of `bytes` (SHCreateMemStream's).
ComPtr<IStream> StreamOf(const Bytes& bytes);

// A fresh folder under the temporary folder, named in UTF-16 (removed with
// RemoveWideFolder).
inline std::wstring MakeWideScratchFolder() {
  const std::string folder = MakeScratchFolder();
  return folder.empty() ? L"" : WideFromAnsi(folder);
}

// Runs `commandLine` (the program first, quoted where needed) and waits for
// it, at most two minutes; its exit status, or -1 when it could not be run or
// did not end in time.
int RunProgram(std::wstring commandLine);

// The converter's PNG of `input`, with its transparent colour transparent,
// under the converter options `options`; empty when it failed.
std::wstring ConvertedPng(const std::wstring& input, const std::wstring& output, const std::wstring& options);

// The plug-in's settings in the current user's registry ("BL" bits: 1
// inversion, 2 icons, 4 sprites; "TC" the transparent colour), and their
// removal.
bool WriteSettings(DWORD levels, DWORD transparentColor);
void DeleteSettings();
