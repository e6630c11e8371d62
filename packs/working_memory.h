// Working memory of the pack writer and the LZSS encoder, zero-filled, from
// the C library; sizes are counted in 64 bits and a size beyond the address
// space is simply not had.
#pragma once

#include <stdint.h>
#include <stdlib.h>

inline uint8_t* TakeWorkingMemory(uint64_t size) {
  if (size > SIZE_MAX) return nullptr;
  return static_cast<uint8_t*>(calloc(size != 0 ? static_cast<size_t>(size) : 1, 1));
}

inline void GiveBackWorkingMemory(uint8_t* memory) { free(memory); }
