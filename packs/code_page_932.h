// The bytes of code page 932 (Shift-JIS) double-byte characters, in which
// the handheld's entry names are written.
#pragma once

#include <stdint.h>

inline bool IsLeadByte(uint8_t value) {
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// A trail byte may be '\\' (0x5C): inside a character it is no separator.
inline bool IsTrailByte(uint8_t value) { return value >= 0x40 && value <= 0xFC && value != 0x7F; }
