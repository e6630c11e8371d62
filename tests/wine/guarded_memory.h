// Memory input that ends exactly where a no-access page begins, so that any
// read past the last byte faults instead of passing unnoticed.
#pragma once

#include <string.h>
#include <windows.h>

#include "tests/fixtures/picture_builders.h"

struct GuardedBytes {
  uint8_t* base;
  SIZE_T span;
  const uint8_t* data;  // the copy, its last byte just before the guard page
  size_t size;
};

inline GuardedBytes PlaceBeforeGuardPage(const Bytes& bytes) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const SIZE_T page = system.dwPageSize;
  const SIZE_T dataPages = (bytes.size() + page - 1) / page + 1;
  GuardedBytes guarded = {nullptr, (dataPages + 1) * page, nullptr, bytes.size()};
  guarded.base =
      static_cast<uint8_t*>(VirtualAlloc(nullptr, guarded.span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (guarded.base == nullptr) return guarded;
  DWORD previous = 0;
  VirtualProtect(guarded.base + dataPages * page, page, PAGE_NOACCESS, &previous);
  uint8_t* data = guarded.base + dataPages * page - bytes.size();
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  guarded.data = data;
  return guarded;
}

inline void ReleaseGuardedBytes(GuardedBytes* guarded) {
  if (guarded->base != nullptr) VirtualFree(guarded->base, 0, MEM_RELEASE);
  *guarded = GuardedBytes{};
}
