// Which row path the processor runs, and the one in use. The processor is
// asked once, with cpuid (and xgetbv, since AVX2 also needs the operating
// system to keep the 256-bit registers across thread switches).
#include <atomic>

#include "formats/row_conversion.h"
#include "formats/vector_rows.h"

#if defined(DRAVELLO_X86_ROWS)
#include <cpuid.h>
#endif

namespace {

const RowConverters* const kConverters[kRowPathCount] = {&kTableRowConverters, &kSse2RowConverters,
                                                         &kAvx2RowConverters, &kSimd128RowConverters};
const char* const kNames[kRowPathCount] = {"table", "sse2", "avx2", "simd128"};

// -1 until the first conversion; every thread that finds it unset works out
// the same answer, and the first to store it wins.
std::atomic<int> pathInUse(-1);

#if defined(DRAVELLO_X86_ROWS)

const unsigned kSse2Bit = 1u << 26;     // cpuid 1, edx
const unsigned kOsxsaveBit = 1u << 27;  // cpuid 1, ecx: xgetbv may be used
const unsigned kAvxBit = 1u << 28;      // cpuid 1, ecx
const unsigned kAvx2Bit = 1u << 5;      // cpuid 7.0, ebx
const unsigned kSseAndAvxState = 6;     // xgetbv 0: XMM and YMM state saved by the system

unsigned SavedRegisterState() {
  unsigned low = 0;
  unsigned high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

bool ProcessorRuns(RowPath path) {
  if (path == kTableRows) return true;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  if (path == kSse2Rows) return (edx & kSse2Bit) != 0;
  if (path != kAvx2Rows) return false;
  if ((ecx & kOsxsaveBit) == 0 || (ecx & kAvxBit) == 0) return false;
  if ((SavedRegisterState() & kSseAndAvxState) != kSseAndAvxState) return false;
  unsigned leaf7Ebx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &leaf7Ebx, &ecx, &edx)) return false;
  return (leaf7Ebx & kAvx2Bit) != 0;
}

#elif defined(__wasm_simd128__)

// A WebAssembly module built for SIMD runs only where the engine has it.
bool ProcessorRuns(RowPath path) { return path == kTableRows || path == kSimd128Rows; }

#else

bool ProcessorRuns(RowPath path) { return path == kTableRows; }

#endif

}  // namespace

bool RowPathSupported(RowPath path) {
  if (path < 0 || path >= kRowPathCount) return false;
  return ProcessorRuns(path);
}

RowPath BestRowPath() {
  if (ProcessorRuns(kAvx2Rows)) return kAvx2Rows;
  if (ProcessorRuns(kSse2Rows)) return kSse2Rows;
  if (ProcessorRuns(kSimd128Rows)) return kSimd128Rows;
  return kTableRows;
}

const char* RowPathName(RowPath path) {
  if (path < 0 || path >= kRowPathCount) return "unknown";
  return kNames[path];
}

bool UseRowPath(RowPath path) {
  if (!RowPathSupported(path)) return false;
  pathInUse.store(path, std::memory_order_relaxed);
  return true;
}

RowPath RowPathInUse() {
  int path = pathInUse.load(std::memory_order_relaxed);
  if (path < 0) {
    int unset = -1;
    pathInUse.compare_exchange_strong(unset, BestRowPath(), std::memory_order_relaxed);
    path = pathInUse.load(std::memory_order_relaxed);
  }
  return static_cast<RowPath>(path);
}

const RowConverters& ChosenRows() { return *kConverters[RowPathInUse()]; }
