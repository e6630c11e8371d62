// web_bench_native [--table-rows] ITERATIONS_MS FILE...: the page's conversions natively,
// through the same C interface the WebAssembly module exports
// (web/dravello_web.h), for tests/web/bench.mjs to set beside the module's
// times in node. For each file prints one line "NAME NANOSECONDS" per call,
// each call repeated for at least ITERATIONS_MS milliseconds:
//   FILE:rgba  a picture, described once, converted to RGBA (icons and sprites on)
//   FILE:png   the same picture as the converter's PNG file
//   FILE:N     entry N of a pack had (a stored entry where it lies)
// With --table-rows the rows take the table path, the one the module runs,
// in place of the processor's vector instructions.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "formats/row_conversion.h"
#include "web/dravello_web.h"

namespace {

const int32_t kFlags = kWebIcons | kWebSprites | kWebInvert;
const uint32_t kGreen = 0x00FF00;

std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(file);
  return bytes;
}

// Nanoseconds a call of `call` takes, over at least `milliseconds`.
template <typename Call>
double TimeCalls(double milliseconds, Call call) {
  using Clock = std::chrono::steady_clock;
  call();  // warm
  const Clock::time_point start = Clock::now();
  uint64_t calls = 0;
  double elapsed = 0;
  do {
    call();
    ++calls;
    elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  } while (elapsed < milliseconds * 1e6);
  return elapsed / static_cast<double>(calls);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--table-rows") {
    UseRowPath(kTableRows);
    --argc;
    ++argv;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: web_bench_native [--table-rows] ITERATIONS_MS FILE...\n");
    return 64;
  }
  const double milliseconds = atof(argv[1]);
  for (int argument = 2; argument < argc; ++argument) {
    const std::vector<uint8_t> bytes = ReadFile(argv[argument]);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    std::string name = argv[argument];
    name = name.substr(name.find_last_of('/') + 1);
    int32_t fields[kWebFieldCount];
    void* table = nullptr;
    if (DravelloPackOpen(bytes.data(), size, &table) == 0) {
      for (uint32_t index = 0; index < DravelloPackCount(table); ++index) {
        const double ns = TimeCalls(milliseconds, [&] {
          const uint8_t* data = nullptr;
          uint32_t dataSize = 0;
          int32_t owned = 0;
          DravelloPackEntry(bytes.data(), size, table, index, &data, &dataSize, &owned);
          if (owned != 0) DravelloFree(const_cast<uint8_t*>(data));
        });
        printf("%s:%u %.1f\n", name.c_str(), index, ns);
      }
      DravelloPackClose(table);
      continue;
    }
    std::vector<uint8_t> description(DravelloDescriptionSize());
    if (DravelloDescribe(bytes.data(), size, kFlags, description.data(), fields) != 0) continue;
    std::vector<uint8_t> rgba(4 * static_cast<size_t>(fields[kWebFieldWidth]) * fields[kWebFieldHeight]);
    printf("%s:rgba %.1f\n", name.c_str(), TimeCalls(milliseconds, [&] {
             DravelloConvertRgba(description.data(), bytes.data(), size, kFlags, kGreen, rgba.data());
           }));
    printf("%s:png %.1f\n", name.c_str(), TimeCalls(milliseconds, [&] {
             uint8_t* png = nullptr;
             uint32_t pngSize = 0;
             DravelloEncodePng(description.data(), bytes.data(), size, kFlags, kGreen, &png, &pngSize);
             DravelloFree(png);
           }));
  }
  return 0;
}
