// Writing a converted picture to its file.
#pragma once

#include <stdint.h>

#include <string>

// One run of bytes of the file, written in order with the others.
struct OutputPiece {
  const uint8_t* data;
  uint64_t size;
};

// Writes the `count` pieces one after another to `path`. Without `replace`,
// a file that already exists is left alone and the write fails. A write that
// fails part-way removes what it wrote. False with the reason for the user.
bool WriteOutputFile(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                     std::string* reason);
