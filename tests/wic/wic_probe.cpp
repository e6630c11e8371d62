#include "tests/wic/wic_probe.h"

#include <shlwapi.h>

#include "tests/wine/settings_key.h"

std::wstring converterPath = L"dravello.exe";
std::wstring wicDllPath = L"DravelloWIC.dll";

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

std::wstring MakeScratchFolder() {
  wchar_t temp[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) return L"";
  static LONG counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring path = std::wstring(temp) + L"dravello-wic-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(InterlockedIncrement(&counter));
    if (CreateDirectoryW(path.c_str(), nullptr)) return path;
  }
  return L"";
}

void RemoveScratchFolder(const std::wstring& folder) {
  if (folder.empty()) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

bool WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

bool ReadFileBytes(const std::wstring& path, Bytes* bytes) {
  bytes->clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t chunk[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != 0) && got > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  CloseHandle(file);
  return ok;
}

int RunConverter(const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + converterPath + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(converterPath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process))
    return -1;
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &status)) {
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
  return RunConverter(arguments) == 0 ? output : L"";
}

bool WriteSettings(DWORD levels, DWORD transparentColor) {
  return WriteSettingsDword("BL", levels) && WriteSettingsDword("TC", transparentColor);
}

void DeleteSettings() { DeleteSettingsKey(); }
