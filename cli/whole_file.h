// A whole input file read into memory, for the encoder and the packer.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Reads the regular file at `path` into *bytes. False with the reason for
// the user (no such file, a folder, unreadable, larger than `mostBytes`).
bool ReadWholeFile(const std::string& path, uint64_t mostBytes, std::vector<uint8_t>* bytes,
                   std::string* reason);
