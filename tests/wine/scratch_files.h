// A folder of its own under the temporary folder for the files a test writes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/fixtures/picture_builders.h"

// Creates a new empty folder and returns its path ("" on failure).
inline std::string MakeScratchFolder() {
  char temp[MAX_PATH] = {};
  if (GetTempPathA(sizeof temp, temp) == 0) return "";
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = std::string(temp) + "dravello-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++counter);
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
  }
  return "";
}

// The ANSI name in UTF-16.
inline std::wstring WideFromAnsi(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? length - 1 : 0);
  return wide;
}

// Writes `bytes` as the file of that UTF-16 name; false on failure.
inline bool WriteWideFile(const std::wstring& name, const Bytes& bytes) {
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok =
      bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// Writes `bytes` as the file `name` in `folder`; returns its path ("" on failure).
inline std::string WriteScratchFile(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::string path = folder + "\\" + name;
  return WriteWideFile(WideFromAnsi(path), bytes) ? path : "";
}

// The whole file of that UTF-16 name; false when it cannot be read.
inline bool ReadWideFile(const std::wstring& name, Bytes* bytes) {
  bytes->clear();
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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

// The names of the files (not folders) in a folder.
inline std::vector<std::wstring> FilesInFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Deletes the files of a folder named in UTF-16, and the folder.
inline void RemoveWideFolder(const std::wstring& folder) {
  for (const std::wstring& name : FilesInFolder(folder)) DeleteFileW((folder + L"\\" + name).c_str());
  RemoveDirectoryW(folder.c_str());
}

// Deletes the folder's files and the folder.
inline void RemoveScratchFolder(const std::string& folder) {
  if (!folder.empty()) RemoveWideFolder(WideFromAnsi(folder));
}
