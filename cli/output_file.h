// Writing a converted picture to its file.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Writes `bytes` to `path`. Without `replace`, a file that already exists is
// left alone and the write fails. A write that fails part-way removes what it
// wrote. False with the reason for the user.
bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                     std::string* reason);
