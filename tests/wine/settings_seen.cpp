/*
 * Works out which settings the plug-in has in force by calling its entry points, and builds the
 * values a test expects for given settings, so that the two can be compared as SettingsSeen.
 * ObserveSettings probes recognition with files of zero bytes and converts a small masked picture,
 * whose memory blocks are copied into vectors and freed at once. The files' paths gather in one
 * list shared by the whole program, so RemoveZeroFiles has to run after the last probe.
 */
#include "tests/wine/settings_seen.h"

#include <stdio.h>

#include "tests/fixtures/picture_builders.h"

namespace {

const uint32_t kDefaultColor = 0x0000FF00u;
const int kInfoFilter = 2;
const int kInfoTypeName = 3;

std::string Info(const LoadedPlugin& plugin, int number) {
  char text[256] = {};
  plugin.getPluginInfo(number, text, sizeof text);
  return text;
}

struct Converted {
  int result;
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
};

// Takes over both blocks when the conversion succeeded: copies their bytes, then frees them. On a
// nonzero result the handles stay untouched and both vectors stay empty.
Converted TakeBlocks(int result, BlockHandle infoHandle, BlockHandle bitsHandle) {
  Converted converted{result, {}, {}};
  if (result != 0) return converted;
  HLOCAL handles[2] = {static_cast<HLOCAL>(infoHandle), static_cast<HLOCAL>(bitsHandle)};
  std::vector<uint8_t>* copies[2] = {&converted.info, &converted.bits};
  for (int i = 0; i < 2; ++i) {
    const uint8_t* bytes = static_cast<const uint8_t*>(LocalLock(handles[i]));
    if (bytes != nullptr) copies[i]->assign(bytes, bytes + LocalSize(handles[i]));
    LocalUnlock(handles[i]);
    LocalFree(handles[i]);
  }
  return converted;
}

Converted ConvertMemory(const LoadedPlugin& plugin, const Bytes& bytes) {
  BlockHandle info = nullptr;
  BlockHandle bits = nullptr;
  const int result = plugin.getPicture(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<intptr_t>(bytes.size()), 1, &info, &bits, nullptr, 0);
  return TakeBlocks(result, info, bits);
}

Converted ConvertFile(const LoadedPlugin& plugin, const std::string& path) {
  BlockHandle info = nullptr;
  BlockHandle bits = nullptr;
  const int result = plugin.getPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
  return TakeBlocks(result, info, bits);
}

const uint32_t kNoEntry = 0xDEADBEEFu;  // the conversion failed

// The info block starts with a 40-byte BITMAPINFOHEADER followed by 4-byte palette entries, so
// entry 4 lies at 40 + 16 = 56 and needs at least 60 bytes. Stored bytes 00 FF 00 00 give
// 0x0000FF00. kNoEntry cannot match a value from SeenWith, whose top byte is zero.
uint32_t TransparentEntry(const Converted& converted) {
  const size_t at = 40 + 4 * 4;
  if (converted.info.size() < at + 4) return kNoEntry;
  return converted.info[at] | (converted.info[at + 1] << 8) | (converted.info[at + 2] << 16) |
         (static_cast<uint32_t>(converted.info[at + 3]) << 24);
}

std::vector<std::string> zeroFiles;

// The process id keeps test programs running side by side apart. Creating a folder that already
// exists fails harmlessly, so each caller may ask for it again.
std::string TempFolder() {
  char base[MAX_PATH] = {};
  GetTempPathA(sizeof base, base);
  char folder[MAX_PATH + 64];
  snprintf(folder, sizeof folder, "%sdravello-settings-%lu\\", base, GetCurrentProcessId());
  CreateDirectoryA(folder, nullptr);
  return folder;
}

}  // namespace

bool operator==(const SettingsSeen& a, const SettingsSeen& b) {
  return a.filter == b.filter && a.typeName == b.typeName && a.icon == b.icon && a.sprite == b.sprite &&
         a.indices == b.indices && a.transparentEntry == b.transparentEntry;
}

std::ostream& operator<<(std::ostream& out, const SettingsSeen& seen) {
  char entry[16];
  snprintf(entry, sizeof entry, "%08X", seen.transparentEntry);
  out << "{filter \"" << seen.filter << "\", type \"" << seen.typeName << "\", icon " << seen.icon
      << ", sprite " << seen.sprite << ", indices";
  for (int index : seen.indices) out << ' ' << index;
  return out << ", entry 4 " << entry << "}";
}

SettingsSeen SeenWith(bool invert, uint32_t color, bool icons, bool sprites) {
  SettingsSeen seen;
  seen.filter = std::string("*.PGD;") + (icons ? "*.PID;" : "") + (sprites ? "*.PSP;" : "");
  seen.typeName = std::string("P/ECE (*.PGD") + (icons ? " *.PID" : "") + (sprites ? " *.PSP" : "") + ")";
  seen.icon = icons ? 1 : 0;
  seen.sprite = sprites ? 1 : 0;
  // Inversion turns level v into index 3 - v; the transparent pixels show index 4 either way.
  seen.indices = invert ? std::vector<int>{3, 2, 1, 0, 4, 4, 4, 4} : std::vector<int>{0, 1, 2, 3, 4, 4, 4, 4};
  seen.transparentEntry = color & 0x00FFFFFFu;
  return seen;
}

SettingsSeen SeenWithDefaults() { return SeenWith(true, kDefaultColor, false, false); }

SettingsSeen ObserveSettings(const LoadedPlugin& plugin) {
  SettingsSeen seen;
  seen.filter = Info(plugin, kInfoFilter);
  seen.typeName = Info(plugin, kInfoTypeName);
  seen.icon = plugin.isSupported(ZeroFile(256).c_str(), 0);
  seen.sprite = plugin.isSupported(ZeroFile(24).c_str(), 0);
  // 1 shows a pixel and 0 makes it transparent, so the last four pixels lose their levels 0 to 3
  // and come out as index 4.
  const Bytes shown = {1, 1, 1, 1, 0, 0, 0, 0};
  const Converted picture = ConvertMemory(plugin, BuildPgd2(8, 1, {0, 1, 2, 3, 0, 1, 2, 3}, &shown));
  for (uint8_t index : picture.bits) seen.indices.push_back(index);
  seen.transparentEntry = TransparentEntry(picture);
  return seen;
}

uint32_t IconTransparentEntry(const LoadedPlugin& plugin) {
  return TransparentEntry(ConvertFile(plugin, ZeroFile(256)));
}

void ClearTransparentEntry(const LoadedPlugin& plugin) {
  ConvertMemory(plugin, BuildPgd2(8, 1, Bytes(8, 0)));
}

std::string ZeroFile(size_t size) {
  const std::string folder = TempFolder();
  char name[32];
  snprintf(name, sizeof name, "zero-%u.bin", static_cast<unsigned>(size));
  const std::string path = folder + name;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    const std::vector<uint8_t> zeros(size, 0);
    DWORD written = 0;
    if (size > 0) WriteFile(file, zeros.data(), static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
  }
  zeroFiles.push_back(path);
  return path;
}

void RemoveZeroFiles() {
  // Paths used by several probes are listed more than once; the repeated deletion just fails. The
  // folder goes last because RemoveDirectoryA removes only an empty one.
  for (const std::string& path : zeroFiles) DeleteFileA(path.c_str());
  zeroFiles.clear();
  RemoveDirectoryA(TempFolder().c_str());
}
