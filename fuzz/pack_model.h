// A plain model of the pack formats for the pack fuzzer: the table and every
// method decoded the simplest way, into growing vectors, with no care for
// speed or memory, to compare the reader's answers with.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct ModelEntry {
  std::string name;  // up to the first NUL, the method byte left out
  int method;        // a PackMethod
  uint32_t offset;
  uint32_t size;
  uint64_t originalSize;
  uint32_t crc;
};

struct ModelPack {
  int result;  // of reading the table: kPackOk, kPackNotAPack or kPackBroken
  int kind;    // a PackKind
  std::vector<ModelEntry> entries;
};

ModelPack ModelReadPack(const uint8_t* data, size_t size);

// The LZSS stream as the format tells it, item by item, appended to *out:
// false where it breaks off, refers before the start or makes other than
// `originalSize` bytes.
bool ModelLzss(const uint8_t* in, size_t size, uint64_t originalSize, std::vector<uint8_t>* out);

// kPackOk with the original bytes in `out`, kPackUnknownMethod or kPackBroken.
int ModelExtract(const uint8_t* data, size_t size, const ModelEntry& entry, std::vector<uint8_t>* out);
