// Writing a converted picture to its file.
#pragma once

#include <stdint.h>

#include <string>

#include "cli/file_system.h"

// One run of bytes of the file, written in order with the others.
typedef FilePiece OutputPiece;

// Writes the `count` pieces one after another to `path`. Without `replace`,
// a file that already exists is left alone and the write fails. A write that
// fails part-way removes what it wrote. False with the reason for the user.
bool WriteOutputFile(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                     std::string* reason);
