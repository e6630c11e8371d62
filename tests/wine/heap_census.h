// The busy blocks of the process heap, where LocalAlloc takes its blocks: a
// count before and after shows whether the plug-in left any behind.
#pragma once

#include <stdint.h>
#include <windows.h>

struct HeapCensus {
  size_t blocks;
  uint64_t bytes;
};

inline HeapCensus CountProcessHeap() {
  HeapCensus census = {0, 0};
  HANDLE heap = GetProcessHeap();
  HeapLock(heap);
  PROCESS_HEAP_ENTRY entry = {};
  while (HeapWalk(heap, &entry)) {
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) == 0) continue;
    census.blocks += 1;
    census.bytes += entry.cbData;
  }
  HeapUnlock(heap);
  return census;
}
