// spihost: opens one picture through an import-filter plug-in the way a
// Susie-compatible viewer does and writes the result as a .bmp file.
//
//   spihost --info PLUGIN
//   spihost [--memory] [--quiet] [--stop-at ROW] PLUGIN PICTURE [OUTPUT.bmp]
//
// The plug-in is loaded by path and its exports found by name. The host asks
// GetPluginInfo 0 to 3, hands IsSupported the file's first 2 KB (zero-padded),
// then calls GetPictureInfo and GetPicture with the file's name (flag 0) or,
// with --memory, with the whole file in memory (flag 1, len its size). The
// progress callback draws a bar; --stop-at makes it ask to stop after that row.
// The returned blocks are freed with LocalFree, as a host does.
//
// Exit status: 0 the picture was opened (and written); 1, 2, 4 or 6 the
// plug-in's result code; 3 IsSupported refused the file; 8 result -1 (not
// implemented); 9 an unknown result code; 10 the plug-in cannot be loaded,
// lacks an export or is no import filter; 11 the picture cannot be read; 12
// the output cannot be written; 13 the plug-in's answers contradict each
// other; 64 bad usage.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console_progress.h"
#include "dib_file.h"
#include "plugin_exports.h"

namespace {

const int kExitRefused = 3;
const int kExitNotImplemented = 8;
const int kExitUnknownResult = 9;
const int kExitNoPlugin = 10;
const int kExitCannotRead = 11;
const int kExitCannotWrite = 12;
const int kExitContradiction = 13;
const int kExitUsage = 64;
const size_t kHeadBytes = 2048;

struct Options {
  bool infoOnly = false;
  bool fromMemory = false;
  bool quiet = false;
  int stopAtRow = -1;
  const char* plugin = nullptr;
  const char* picture = nullptr;
  const char* output = nullptr;
};

int Usage() {
  fprintf(stderr,
          "usage: spihost --info PLUGIN\n"
          "       spihost [--memory] [--quiet] [--stop-at ROW] PLUGIN PICTURE [OUTPUT.bmp]\n");
  return kExitUsage;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--info") == 0) {
      options->infoOnly = true;
    } else if (strcmp(argv[i], "--memory") == 0) {
      options->fromMemory = true;
    } else if (strcmp(argv[i], "--quiet") == 0) {
      options->quiet = true;
    } else if (strcmp(argv[i], "--stop-at") == 0 && i + 1 < argc) {
      options->stopAtRow = atoi(argv[++i]);
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return false;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (options->infoOnly) {
    if (positional.size() != 1) return false;
    options->plugin = positional[0];
    return true;
  }
  if (positional.size() < 2 || positional.size() > 3) return false;
  options->plugin = positional[0];
  options->picture = positional[1];
  options->output = positional.size() == 3 ? positional[2] : nullptr;
  return true;
}

int ExitStatusFor(int result) {
  switch (result) {
    case kPluginStopped:
    case kPluginNotRecognised:
    case kPluginOutOfMemory:
    case kPluginCannotOpen:
      return result;
    case kPluginNotImplemented:
      return kExitNotImplemented;
    default:
      return kExitUnknownResult;
  }
}

// The plug-in's texts are Shift_JIS; the console gets UTF-8.
std::string FromShiftJis(const char* text) {
  int wideLength = MultiByteToWideChar(932, 0, text, -1, nullptr, 0);
  if (wideLength <= 0) return text;
  std::vector<wchar_t> wide(wideLength);
  MultiByteToWideChar(932, 0, text, -1, wide.data(), wideLength);
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  std::vector<char> utf8(length);
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), length, nullptr, nullptr);
  return utf8.data();
}

void PrintPluginInfo(const HostPlugin& plugin) {
  for (int infoNo = 0; infoNo <= 3; ++infoNo) {
    char text[512] = {};
    int length = plugin.getPluginInfo(infoNo, text, sizeof text);
    printf("info %d (%d bytes): %s\n", infoNo, length, FromShiftJis(text).c_str());
  }
}

// A viewer uses a plug-in for opening pictures only when its interface
// version says "import filter".
bool IsImportFilter(const HostPlugin& plugin) {
  char version[16] = {};
  return plugin.getPluginInfo(0, version, sizeof version) == 4 && strcmp(version, "00IN") == 0;
}

// The first 2 KB of the file, zero-padded, as a viewer reads them for
// IsSupported; with `whole` also every byte of the file.
bool ReadPicture(const char* path, uint8_t* head, bool wantWhole, std::vector<uint8_t>* whole) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;
  memset(head, 0, kHeadBytes);
  size_t got = fread(head, 1, kHeadBytes, file);
  bool ok = !ferror(file);
  if (ok && wantWhole) {
    whole->assign(head, head + got);
    uint8_t chunk[65536];
    size_t more = 0;
    while ((more = fread(chunk, 1, sizeof chunk, file)) > 0) whole->insert(whole->end(), chunk, chunk + more);
    ok = !ferror(file);
  }
  fclose(file);
  return ok;
}

int OpenPicture(const HostPlugin& plugin, const Options& options) {
  uint8_t head[kHeadBytes];
  std::vector<uint8_t> whole;
  if (!ReadPicture(options.picture, head, options.fromMemory, &whole)) {
    fprintf(stderr, "spihost: cannot read %s\n", options.picture);
    return kExitCannotRead;
  }
  if (plugin.isSupported(options.picture, reinterpret_cast<DWORD_PTR>(head)) == 0) {
    fprintf(stderr, "spihost: %s: the plug-in does not support this file (IsSupported gave 0)\n",
            options.picture);
    return kExitRefused;
  }

  // File input: the name and the picture's offset in the file (0). Memory
  // input: the bytes and their size.
  const char* source = options.fromMemory ? reinterpret_cast<const char*>(whole.data()) : options.picture;
  const LONG_PTR len = options.fromMemory ? static_cast<LONG_PTR>(whole.size()) : 0;
  const unsigned int flag = options.fromMemory ? 1 : 0;

  HostPictureInfo info = {};
  int result = plugin.getPictureInfo(source, len, flag, &info);
  if (result != kPluginSuccess) {
    fprintf(stderr, "spihost: %s: GetPictureInfo gave %d: %s\n", options.picture, result,
            DescribePluginResult(result));
    return ExitStatusFor(result);
  }
  if (!options.quiet) {
    printf("%s: %ld x %ld, %d bits per pixel, from %s\n", options.picture, (long)info.width,
           (long)info.height, info.colorDepth, options.fromMemory ? "memory" : "the file");
  }

  ConsoleProgress progress;
  StartConsoleProgress(&progress, options.quiet, options.stopAtRow);
  HLOCAL bitmapInfo = nullptr;
  HLOCAL bits = nullptr;
  result = plugin.getPicture(source, len, flag, &bitmapInfo, &bits, ConsoleProgressCallback,
                             reinterpret_cast<LONG_PTR>(&progress));
  FinishConsoleProgress(&progress);
  if (result != kPluginSuccess) {
    // The handles are not valid after a failure; a host never frees them.
    fprintf(stderr, "spihost: %s: GetPicture gave %d after %d progress calls: %s\n", options.picture, result,
            progress.calls, DescribePluginResult(result));
    return ExitStatusFor(result);
  }
  if (bitmapInfo == nullptr || bits == nullptr) {
    fprintf(stderr, "spihost: %s: GetPicture succeeded without handing over both blocks\n", options.picture);
    return kExitContradiction;
  }

  int status = 0;
  if (progress.orderBroken || (progress.calls > 0 && progress.lastNum != progress.lastDenom)) {
    fprintf(stderr, "spihost: %s: the progress calls did not run from row 0 to %d in order\n",
            options.picture, progress.lastDenom);
    status = kExitContradiction;
  }
  if (options.output != nullptr && status == 0) {
    DibSummary summary = {};
    if (!WriteDibFile(options.output, bitmapInfo, bits, &summary)) {
      status = kExitCannotWrite;
    } else if (summary.width != info.width || summary.height != info.height) {
      fprintf(stderr, "spihost: %s: GetPictureInfo said %ld x %ld, the bitmap is %ld x %ld\n",
              options.picture, (long)info.width, (long)info.height, (long)summary.width,
              (long)summary.height);
      status = kExitContradiction;
    } else {
      printf("%s -> %s: %ld x %ld, %d bits, %lu colours, %llu bytes, %d progress calls\n", options.picture,
             options.output, (long)summary.width, (long)summary.height, summary.bitCount,
             (unsigned long)summary.paletteEntries, (unsigned long long)summary.fileBytes, progress.calls);
    }
  } else if (status == 0) {
    printf("%s: opened, %ld x %ld, %d progress calls\n", options.picture, (long)info.width, (long)info.height,
           progress.calls);
  }
  LocalFree(bitmapInfo);
  LocalFree(bits);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);

  HostPlugin plugin;
  if (!LoadHostPlugin(options.plugin, &plugin)) return kExitNoPlugin;
  int status = 0;
  if (options.infoOnly) {
    PrintPluginInfo(plugin);
  } else if (!IsImportFilter(plugin)) {
    fprintf(stderr, "spihost: %s is not an import filter (information 0 is not 00IN)\n", options.plugin);
    status = kExitNoPlugin;
  } else {
    if (!options.quiet) PrintPluginInfo(plugin);
    status = OpenPicture(plugin, options);
  }
  UnloadHostPlugin(&plugin);
  return status;
}
