/*
 * Provides file reading, zero-filled memory and the shared lock through POSIX calls and the C
 * allocator, with test counters built in. Blocks and buffers both come from AllocZeroed and go
 * back through Release, so one live count and one failure limit cover the two. File opens have a
 * count and a limit of their own.
 */
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/platform_testing.h"

namespace {

pthread_mutex_t sharedStateLock = PTHREAD_MUTEX_INITIALIZER;

// The test hooks' counts, kept right when calls run on several threads.
std::atomic<int> liveAllocations(0);
// Negative means no limit. Set to 2, it falls to 1 and 0 with two allocations, and the third gets
// null.
std::atomic<int> allocationsBeforeFailure(-1);
std::atomic<uint64_t> lastBufferSize(0);
std::atomic<int> openFiles(0);
std::atomic<int> opensBeforeFailure(-1);

void* AllocZeroed(uint64_t size) {
  if (allocationsBeforeFailure == 0) return nullptr;
  if (size > SIZE_MAX / 2) return nullptr;
  // A zero-sized block is still a valid, distinct block.
  void* memory = calloc(size == 0 ? 1 : static_cast<size_t>(size), 1);
  if (memory == nullptr) return nullptr;
  // Lowered only once calloc has succeeded, so a refused request uses up nothing.
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  ++liveAllocations;
  return memory;
}

void Release(void* memory) {
  if (memory == nullptr) return;
  --liveAllocations;
  free(memory);
}

}  // namespace

PlatformFile PlatformOpenRead(PlatformPath path) {
  if (path.ansi == nullptr) return kNoFile;  // wide names are a Windows matter
  if (opensBeforeFailure == 0) return kNoFile;
  int fd = open(path.ansi, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat info;
  // open accepts a directory for reading, so it is turned away here, before the file is counted.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return kNoFile;
  }
  if (opensBeforeFailure > 0) --opensBeforeFailure;
  ++openFiles;
  return fd;
}

uint64_t PlatformFileSize(PlatformFile file) {
  struct stat info;
  if (fstat(static_cast<int>(file), &info) != 0 || info.st_size < 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

bool PlatformSeek(PlatformFile file, uint64_t offset) {
  // off_t is signed; a larger offset would turn negative in the cast.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

uint64_t PlatformRead(PlatformFile file, void* destination, uint64_t size) {
  uint64_t total = 0;
  unsigned char* out = static_cast<unsigned char*>(destination);
  while (total < size) {
    uint64_t chunk = size - total;
    if (chunk > (1u << 30)) chunk = 1u << 30;
    ssize_t got = read(static_cast<int>(file), out + total, static_cast<size_t>(chunk));
    // A signal that arrives before any data is no failure, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    // End of file and an error both stop the loop, and the bytes read so far are still reported.
    if (got <= 0) break;
    total += static_cast<uint64_t>(got);
  }
  return total;
}

void PlatformClose(PlatformFile file) {
  if (close(static_cast<int>(file)) == 0) --openFiles;
}

void* PlatformAllocBlock(uint64_t size) { return AllocZeroed(size); }
// Blocks never move here, so the block is its own address and unlocking has nothing to do.
void* PlatformLockBlock(void* block) { return block; }
void PlatformUnlockBlock(void*) {}
void PlatformFreeBlock(void* block) { Release(block); }

uint8_t* PlatformAllocBuffer(uint64_t size) {
  // Noted before the attempt, so that a refused size can be seen too.
  lastBufferSize = size;
  return static_cast<uint8_t*>(AllocZeroed(size));
}
void PlatformFreeBuffer(uint8_t* buffer) { Release(buffer); }

void PlatformLockSharedState() { pthread_mutex_lock(&sharedStateLock); }
void PlatformUnlockSharedState() { pthread_mutex_unlock(&sharedStateLock); }

int PlatformLiveAllocations() { return liveAllocations; }
void PlatformFailAllocationsAfter(int count) { allocationsBeforeFailure = count; }
uint64_t PlatformLastBufferSize() { return lastBufferSize; }
int PlatformOpenFiles() { return openFiles; }
void PlatformFailOpensAfter(int count) { opensBeforeFailure = count; }
