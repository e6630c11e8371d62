/*
 * Reads a pack straight from memory: the first four bytes pick the kind, the records after the
 * count become entries, and an entry's method then decides how its bytes are decoded. ModelExtract
 * does not check offset and size again, so it must get an entry that ModelReadPack accepted for
 * the same data.
 */
#include "fuzz/pack_model.h"

#include <string.h>
#include <zlib.h>

#include "packs/pack_reader.h"

namespace {

// The top byte is widened first, since shifting an int of 0x80 or more by 24 would run into the
// sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// zlib in one go, into room for one byte more than declared.
bool ModelZlib(const uint8_t* in, size_t size, uint64_t originalSize, std::vector<uint8_t>* out) {
  out->resize(originalSize + 1);
  uLongf made = static_cast<uLongf>(out->size());
  uLong used = static_cast<uLong>(size);
  int result = uncompress2(out->data(), &made, in, &used);
  out->resize(made);
  // A stream making one byte too many also fits the room and gives Z_OK, so the length must be
  // compared as well.
  return result == Z_OK && made == originalSize;
}

}  // namespace

bool ModelLzss(const uint8_t* in, size_t size, uint64_t originalSize, std::vector<uint8_t>* out) {
  size_t at = 0;
  while (true) {
    if (at == size) return false;
    int flags = in[at];
    at = at + 1;
    for (int item = 0; item < 8; item++) {
      bool literal = (flags & (0x80 >> item)) != 0;
      if (literal) {
        if (at == size) return false;
        out->push_back(in[at]);
        at = at + 1;
      } else {
        if (at + 2 > size) return false;
        int b0 = in[at], b1 = in[at + 1];
        at = at + 2;
        // Only this zero pair ends a stream well; flag bits and bytes after it are ignored.
        if (b0 == 0 && b1 == 0) return out->size() == originalSize;
        // Lengths run from 3 to 18. The pair 0x21 0x04 copies 2 + 3 = 5 bytes from 1 * 256 + 4 =
        // 260 back.
        size_t length = (b0 >> 4) + 3;
        size_t distance = (b0 & 15) * 256 + b1;
        if (distance == 0 || distance > out->size()) return false;
        // Byte by byte, because a copy may overlap its own output: distance 1 repeats the last
        // byte.
        for (size_t i = 0; i < length; i++) out->push_back((*out)[out->size() - distance]);
      }
      if (out->size() > originalSize) return false;
    }
  }
}

ModelPack ModelReadPack(const uint8_t* data, size_t size) {
  ModelPack pack = {kPackNotAPack, 0, {}};
  if (size < 4) return pack;
  if (memcmp(data, "KAPF", 4) == 0) {
    pack.kind = PackFpk;
  } else if (memcmp(data, "CRAP", 4) == 0) {
    pack.kind = PackPar;
  } else if (memcmp(data, "PVNA", 4) == 0) {
    pack.kind = PackPva;
  } else {
    return pack;
  }
  pack.result = kPackBroken;
  if (size < 8) return pack;
  uint64_t count = U32(data + 4);
  // In 64 bits, so that a huge count cannot wrap round and pass the size check.
  uint64_t tableEnd = 8 + 24 * count;
  if (tableEnd > size) return pack;
  for (uint64_t i = 0; i < count; i++) {
    const uint8_t* record = data + 8 + 24 * i;
    ModelEntry entry;
    entry.offset = U32(record + 16);
    entry.size = U32(record + 20);
    entry.crc = 0;
    entry.originalSize = 0;
    // Outside PackPva, byte 15 names a method only from 0x80 up; below that it is the name's
    // sixteenth character.
    int nameLength = 16;
    if (pack.kind == PackPva) {
      entry.method = PackPvaBlock;
    } else if (record[15] == 0x80) {
      entry.method = PackLzss;
      nameLength = 15;
    } else if (record[15] == 0xC0) {
      entry.method = PackZlib;
      nameLength = 15;
    } else if (record[15] >= 0x80) {
      entry.method = PackUnknownMethod;
      nameLength = 15;
    } else {
      entry.method = PackStored;
    }
    for (int c = 0; c < nameLength && record[c] != 0; c++) entry.name += static_cast<char>(record[c]);
    if (entry.offset < tableEnd || uint64_t(entry.offset) + entry.size > size) return pack;
    const uint8_t* at = data + entry.offset;
    if (entry.method == PackStored) entry.originalSize = entry.size;
    // An entry too short for its size word keeps 0 here; the table still reads, and extraction
    // refuses it.
    if ((entry.method == PackLzss || entry.method == PackZlib) && entry.size >= 4)
      entry.originalSize = U32(at);
    if (entry.method == PackPvaBlock && entry.size >= 36) {
      entry.originalSize = U32(at + 28);
      entry.crc = U32(at + 32);
    }
    pack.entries.push_back(entry);
  }
  pack.result = kPackOk;
  return pack;
}

int ModelExtract(const uint8_t* data, size_t, const ModelEntry& entry, std::vector<uint8_t>* out) {
  out->clear();
  const uint8_t* at = data + entry.offset;
  uint64_t size = entry.size;
  switch (entry.method) {
    case PackStored:
      out->assign(at, at + size);
      return kPackOk;
    case PackLzss:
      // Eight pairs and their flag byte take 17 bytes and make at most 8 * 18 = 144, so 17 stored
      // bytes allow 144, rounded up for other sizes.
      if (size < 4 || entry.originalSize > ((size - 4) * 144 + 16) / 17) return kPackBroken;
      return ModelLzss(at + 4, size - 4, entry.originalSize, out) ? kPackOk : kPackBroken;
    case PackZlib:
      // Deflate cannot expand beyond about 1032 to 1, so this bounds what ModelZlib allocates.
      if (size < 4 || entry.originalSize > (size - 4) * 1032) return kPackBroken;
      return ModelZlib(at + 4, size - 4, entry.originalSize, out) ? kPackOk : kPackBroken;
    case PackPvaBlock: {
      if (size < 36 || entry.originalSize > (size - 36) * 1032) return kPackBroken;
      if (U16(at) != 0x0258 || U16(at + 2) != 28 || U32(at + 16) != size - 28) return kPackBroken;
      // This CRC covers the stored bytes from 28 on, including the size and CRC words; the one
      // below covers the decoded bytes.
      if (crc32(0, at + 28, static_cast<uInt>(size - 28)) != U32(at + 20)) return kPackBroken;
      if (!ModelZlib(at + 36, size - 36, entry.originalSize, out)) return kPackBroken;
      if (crc32(0, out->data(), static_cast<uInt>(out->size())) != entry.crc) return kPackBroken;
      return kPackOk;
    }
    default:
      return kPackUnknownMethod;
  }
}
