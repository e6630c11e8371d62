// A folder of its own under the temporary folder for the files a test writes.
#pragma once

#include <windows.h>

#include <string>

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

// Writes `bytes` as the file `name` in `folder`; returns its path ("" on failure).
inline std::string WriteScratchFile(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::string path = folder + "\\" + name;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  DWORD written = 0;
  BOOL ok =
      bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size() ? path : "";
}

// Deletes the folder's files and the folder.
inline void RemoveScratchFolder(const std::string& folder) {
  if (folder.empty()) return;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}
