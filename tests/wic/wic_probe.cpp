/*
 * Turns pictures into records that tests can compare, whether WIC opens them from a file or from
 * bytes in memory: the two ways differ in how they get the decoder and meet in PictureOfDecoder.
 * The converter runs as a separate process, and the PNG it leaves can be decoded the same way. COM
 * must be initialized on the calling thread before a factory is made. The converter's path is read
 * at each run, so it must be set before the first.
 */
#include "tests/wic/wic_probe.h"

#include <shlwapi.h>

#include "tests/wine/settings_key.h"

std::wstring converterPath = L"dravello.exe";

// A failed creation shows only as a null pointer, which callers must test.
ComPtr<IWICImagingFactory> NewFactory() {
  ComPtr<IWICImagingFactory> factory;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  return factory;
}

WicPicture PictureOfDecoder(IWICBitmapDecoder* decoder) {
  WicPicture picture = {};
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> converted;
  HRESULT result = decoder->GetContainerFormat(&picture.container);
  if (SUCCEEDED(result)) result = decoder->GetFrame(0, &frame);
  if (SUCCEEDED(result))
    result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), &converted);
  if (SUCCEEDED(result)) result = converted->GetSize(&picture.width, &picture.height);
  if (SUCCEEDED(result)) {
    picture.bgra.assign(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    result = converted->CopyPixels(nullptr, picture.width * 4, static_cast<UINT>(picture.bgra.size()),
                                   picture.bgra.data());
  }
  picture.result = result;
  return picture;
}

WicPicture DecodeFile(IWICImagingFactory* factory, const std::wstring& path) {
  ComPtr<IWICBitmapDecoder> decoder;
  const HRESULT result = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                            WICDecodeMetadataCacheOnDemand, &decoder);
  if (FAILED(result)) return WicPicture{result, GUID_NULL, 0, 0, {}};
  return PictureOfDecoder(decoder.Get());
}

ComPtr<IStream> StreamOf(const Bytes& bytes) {
  ComPtr<IStream> stream;
  // SHCreateMemStream returns a stream that already carries a reference; Attach takes that one
  // over, where an assignment would add a second and leak the stream.
  stream.Attach(SHCreateMemStream(bytes.empty() ? nullptr : bytes.data(), static_cast<UINT>(bytes.size())));
  return stream;
}

WicPicture DecodeBytes(IWICImagingFactory* factory, const Bytes& bytes) {
  ComPtr<IStream> stream = StreamOf(bytes);
  if (!stream) return WicPicture{E_OUTOFMEMORY, GUID_NULL, 0, 0, {}};
  ComPtr<IWICBitmapDecoder> decoder;
  const HRESULT result =
      factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
  if (FAILED(result)) return WicPicture{result, GUID_NULL, 0, 0, {}};
  return PictureOfDecoder(decoder.Get());
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
int RunProgram(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process))
    return -1;
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &status)) {
    // A program that overran its time is ended, so that it cannot go on writing files a test is
    // about to remove.
    TerminateProcess(process.hProcess, 1);
    status = static_cast<DWORD>(-1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

std::wstring ConvertedPng(const std::wstring& input, const std::wstring& output,
                          const std::wstring& options) {
  const std::wstring arguments =
      L"convert \"" + input + L"\" -o \"" + output + L"\" --png-transparency --force -q " + options;
  return RunProgram(L"\"" + converterPath + L"\" " + arguments) == 0 ? output : L"";
}

bool WriteSettings(DWORD levels, DWORD transparentColor) {
  // The second value is not written when the first fails.
  return WriteSettingsDword("BL", levels) && WriteSettingsDword("TC", transparentColor);
}

void DeleteSettings() { DeleteSettingsKey(); }
