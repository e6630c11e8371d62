// Hooks of the native platform layer for tests: count what is live and make
// allocations and file opens fail on demand. Not part of the Windows build.
#pragma once

#include <stdint.h>

// Blocks and buffers allocated and not yet freed.
int PlatformLiveAllocations();
// The next `count` allocations succeed, every later one fails; -1 lets all succeed.
void PlatformFailAllocationsAfter(int count);
// The size asked for by the latest working-buffer allocation, failed or not.
uint64_t PlatformLastBufferSize();

// Files opened and not yet closed.
int PlatformOpenFiles();
// The next `count` opens succeed, every later one fails; -1 lets all succeed.
void PlatformFailOpensAfter(int count);
