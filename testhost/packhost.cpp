// packhost: opens a pack through an archive plug-in and the pictures in it
// through an import-filter plug-in, the way a Susie-compatible viewer shows
// an archive, and writes each picture as a .bmp file.
//
//   packhost ARCHIVE_PLUGIN IMAGE_PLUGIN PACK OUTPUT_FOLDER
//
// Both plug-ins are loaded by path and their exports found by name; the
// first must say "00AM", the second "00IN". The host hands the archive
// plug-in's IsSupported the pack's first 2 KB (zero-padded), lists the pack
// with GetArchiveInfo (file input, the pack at offset 0) and takes every
// entry with GetFile into memory, checking the progress calls and that the
// block holds the listed size. For each entry the image plug-in's
// IsSupported gets the entry's name and its first 2 KB; an entry it takes is
// opened with GetPictureInfo and GetPicture from memory and written as
// OUTPUT_FOLDER/<name without extension>.bmp. Entries the image plug-in does
// not open from memory (icons and sprites are known only by a file's size)
// are listed as skipped.
//
// Exit status: 0 every entry came out and every picture taken was opened;
// 1 an entry or a picture failed (a line on stderr for each); 10 a plug-in
// cannot be loaded or is of the wrong kind; 11 the pack cannot be read or is
// refused; 64 bad usage.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console_progress.h"
#include "dib_file.h"
#include "pack_exports.h"
#include "plugin_exports.h"

namespace {

const int kExitFailed = 1;
const int kExitNoPlugin = 10;
const int kExitNoPack = 11;
const int kExitUsage = 64;
const size_t kHeadBytes = 2048;

// GetFile's progress: calls in order from 0 to the total.
struct ByteProgress {
  int calls;
  int first;
  int last;
  int total;
  bool orderBroken;
};

int __stdcall ByteProgressCallback(int num, int denom, LONG_PTR userData) {
  ByteProgress* progress = reinterpret_cast<ByteProgress*>(userData);
  if (progress->calls == 0) progress->first = num;
  if ((progress->calls > 0 && (num < progress->last || denom != progress->total)) || num > denom)
    progress->orderBroken = true;
  progress->calls += 1;
  progress->last = num;
  progress->total = denom;
  return 0;
}

bool HasVersion(int(__stdcall* getPluginInfo)(int, LPSTR, int), const char* wanted) {
  char version[16] = {};
  return getPluginInfo(0, version, sizeof version) == 4 && strcmp(version, wanted) == 0;
}

std::string Stem(const char* name) {
  std::string stem = name;
  const size_t dot = stem.rfind('.');
  return dot == std::string::npos ? stem : stem.substr(0, dot);
}

// The entry's bytes through the image plug-in into OUTPUT/<stem>.bmp: 0, 1
// for a failure, or -1 when the image plug-in does not take the entry.
int OpenPicture(const HostPlugin& image, const HostArchiveRecord& record, const uint8_t* bytes, size_t size,
                const std::string& output) {
  uint8_t head[kHeadBytes] = {};
  memcpy(head, bytes, size < kHeadBytes ? size : kHeadBytes);
  if (image.isSupported(record.filename, reinterpret_cast<DWORD_PTR>(head)) == 0) return -1;
  const char* source = reinterpret_cast<const char*>(bytes);
  HostPictureInfo info = {};
  int result = image.getPictureInfo(source, static_cast<LONG_PTR>(size), 1, &info);
  if (result == kPluginNotRecognised) return -1;
  if (result != kPluginSuccess) {
    fprintf(stderr, "packhost: %s: GetPictureInfo gave %d: %s\n", record.filename, result,
            DescribePluginResult(result));
    return 1;
  }
  ConsoleProgress progress;
  StartConsoleProgress(&progress, true, -1);
  HLOCAL bitmapInfo = nullptr;
  HLOCAL bits = nullptr;
  result = image.getPicture(source, static_cast<LONG_PTR>(size), 1, &bitmapInfo, &bits,
                            ConsoleProgressCallback, reinterpret_cast<LONG_PTR>(&progress));
  if (result != kPluginSuccess || bitmapInfo == nullptr || bits == nullptr) {
    fprintf(stderr, "packhost: %s: GetPicture gave %d: %s\n", record.filename, result,
            DescribePluginResult(result));
    return 1;
  }
  int status = 0;
  DibSummary summary = {};
  if (progress.orderBroken) {
    fprintf(stderr, "packhost: %s: the picture's progress calls were out of order\n", record.filename);
    status = 1;
  } else if (!WriteDibFile(output.c_str(), bitmapInfo, bits, &summary)) {
    status = 1;
  } else if (summary.width != info.width || summary.height != info.height) {
    fprintf(stderr, "packhost: %s: GetPictureInfo said %ld x %ld, the bitmap is %ld x %ld\n", record.filename,
            (long)info.width, (long)info.height, (long)summary.width, (long)summary.height);
    status = 1;
  } else {
    printf("%s -> %s: %ld x %ld, %d bits\n", record.filename, output.c_str(), (long)summary.width,
           (long)summary.height, summary.bitCount);
  }
  LocalFree(bitmapInfo);
  LocalFree(bits);
  return status;
}

// One listed entry: GetFile into memory, then the picture in it.
int OpenEntry(const HostPackPlugin& archive, const HostPlugin& image, const char* pack,
              const HostArchiveRecord& record, const char* folder) {
  ByteProgress progress = {};
  HLOCAL block = nullptr;
  int result = archive.getFile(pack, static_cast<LONG_PTR>(record.position), reinterpret_cast<LPSTR>(&block),
                               kHostToMemory, ByteProgressCallback, reinterpret_cast<LONG_PTR>(&progress));
  if (result != 0 || block == nullptr) {
    fprintf(stderr, "packhost: %s: GetFile gave %d\n", record.filename, result);
    return 1;
  }
  const size_t size = LocalSize(block);
  int status = 0;
  if (size != record.filesize) {
    fprintf(stderr, "packhost: %s: listed with %lu bytes, GetFile gave %lu\n", record.filename,
            (unsigned long)record.filesize, (unsigned long)size);
    status = 1;
  } else if (progress.calls == 0 || progress.orderBroken || progress.first != 0 ||
             progress.last != progress.total || static_cast<size_t>(progress.total) != size) {
    fprintf(stderr, "packhost: %s: the progress calls did not run from 0 to %lu in order\n", record.filename,
            (unsigned long)size);
    status = 1;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(LocalLock(block));
  if (status == 0 && bytes != nullptr) {
    const std::string output = std::string(folder) + "/" + Stem(record.filename) + ".bmp";
    status = OpenPicture(image, record, bytes, size, output);
    if (status < 0) {
      printf("%s: %s, %lu bytes, not a picture the image plug-in opens from memory: skipped\n",
             record.filename, record.method, (unsigned long)size);
      status = 0;
    }
  }
  if (bytes != nullptr) LocalUnlock(block);
  LocalFree(block);
  return status;
}

int OpenPack(const HostPackPlugin& archive, const HostPlugin& image, const char* pack, const char* folder) {
  uint8_t head[kHeadBytes] = {};
  FILE* file = fopen(pack, "rb");
  if (file == nullptr) {
    fprintf(stderr, "packhost: cannot read %s\n", pack);
    return kExitNoPack;
  }
  fread(head, 1, sizeof head, file);
  fclose(file);
  if (archive.isSupported(pack, reinterpret_cast<DWORD_PTR>(head)) == 0) {
    fprintf(stderr, "packhost: %s: the archive plug-in does not support this file\n", pack);
    return kExitNoPack;
  }
  HLOCAL list = nullptr;
  const int result = archive.getArchiveInfo(pack, 0, 0, &list);
  if (result != 0 || list == nullptr) {
    fprintf(stderr, "packhost: %s: GetArchiveInfo gave %d\n", pack, result);
    return kExitNoPack;
  }
  const HostArchiveRecord* records = static_cast<const HostArchiveRecord*>(LocalLock(list));
  const size_t room = LocalSize(list) / sizeof(HostArchiveRecord);
  int failures = 0;
  size_t count = 0;
  for (; records != nullptr && count < room && records[count].method[0] != 0; ++count)
    if (OpenEntry(archive, image, pack, records[count], folder) != 0) ++failures;
  printf("%s: %lu entries, %d failed\n", pack, (unsigned long)count, failures);
  if (records != nullptr) LocalUnlock(list);
  LocalFree(list);
  return failures == 0 ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: packhost ARCHIVE_PLUGIN IMAGE_PLUGIN PACK OUTPUT_FOLDER\n");
    return kExitUsage;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  HostPackPlugin archive;
  HostPlugin image;
  if (!LoadHostPackPlugin(argv[1], &archive)) return kExitNoPlugin;
  if (!LoadHostPlugin(argv[2], &image)) {
    UnloadHostPackPlugin(&archive);
    return kExitNoPlugin;
  }
  int status = kExitNoPlugin;
  if (!HasVersion(archive.getPluginInfo, "00AM")) {
    fprintf(stderr, "packhost: %s is not an archive plug-in (information 0 is not 00AM)\n", argv[1]);
  } else if (!HasVersion(image.getPluginInfo, "00IN")) {
    fprintf(stderr, "packhost: %s is not an import filter (information 0 is not 00IN)\n", argv[2]);
  } else {
    status = OpenPack(archive, image, argv[3], argv[4]);
  }
  UnloadHostPlugin(&image);
  UnloadHostPackPlugin(&archive);
  return status;
}
