#include "png/png_file.h"

#include <libdeflate.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// How the rows are compressed, as measured on synthesised game pictures
// (title screens, tiled fields, masked portraits, dithered photographs, text,
// sprites, icons), the sample pictures and on 4096 x 4096 pictures of random
// levels, a dithered photograph and a tiled field (bench/png_settings prints
// the figures):
// - Row filters only hurt palette pictures: every filter but "none" made the
//   files larger (libpng's adaptive choice by 18-42 %), so none is used.
// - libdeflate rather than zlib: its near-optimal levels (10 to 12), which
//   weigh the cost of every choice, made the small pictures' files 2 %
//   smaller than zlib level 9 did with the better of two strategies, as
//   small as optipng -o7 makes them, and the large pictures' 5-8 % smaller
//   in a fraction of zlib's time (which reached seconds on noise).
// - Level 12 costs about 0.26 us a byte of rows on a tiled field, level 10
//   0.18 us, as much as zlib level 9 there, for files within 0.5 % of level
//   12: pictures up to 64 KiB (every size a game uses) take level 12, which
//   is then a few milliseconds; larger ones level 10, in pieces of about
//   256 KiB that a front end with threads compresses at once, each piece
//   costing up to 1 % in size against one stream.
// - The PNG's own chunks are written here: the signature, IHDR, PLTE, tRNS,
//   IDAT and IEND, each with its CRC.
namespace {

// The largest IDAT chunk: fewer chunks keep large files small.
const uint64_t kLargestChunk = 1u << 20;
// A chunk's length, type and CRC.
const uint64_t kChunkBytes = 12;
// Pictures up to this many bytes of packed rows take the slowest level, in
// one piece; larger ones a faster level, in pieces of about kPieceBytes.
const uint64_t kSlowestLevelUpTo = 64u << 10;
const uint64_t kPieceBytes = 256u << 10;

uint64_t PackedRowBytes(uint64_t width, int depth) { return (width * static_cast<uint64_t>(depth) + 7) / 8; }

// One row of palette indices, leftmost pixel in the high bits of each byte.
void PackRow(const uint8_t* indices, uint64_t width, int depth, uint8_t* packed) {
  uint64_t x = 0;
  uint8_t* out = packed;
  if (depth == 4) {
    for (; x + 2 <= width; x += 2) *out++ = static_cast<uint8_t>(indices[x] << 4 | indices[x + 1]);
  } else if (depth == 2) {
    for (; x + 4 <= width; x += 4) {
      *out++ =
          static_cast<uint8_t>(indices[x] << 6 | indices[x + 1] << 4 | indices[x + 2] << 2 | indices[x + 3]);
    }
  } else {
    for (; x + 8 <= width; x += 8) {
      *out++ = static_cast<uint8_t>(indices[x] << 7 | indices[x + 1] << 6 | indices[x + 2] << 5 |
                                    indices[x + 3] << 4 | indices[x + 4] << 3 | indices[x + 5] << 2 |
                                    indices[x + 6] << 1 | indices[x + 7]);
    }
  }
  if (x < width) {  // the last, partly filled byte
    uint8_t last = 0;
    for (int shift = 8 - depth; x < width; ++x, shift -= depth)
      last |= static_cast<uint8_t>(indices[x] << shift);
    *out = last;
  }
}

void PutBig32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// Appends a chunk: its length, its type, `size` bytes of data, and the CRC
// of type and data.
void AppendChunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, uint64_t size) {
  uint8_t head[8];
  PutBig32(head, static_cast<uint32_t>(size));
  memcpy(head + 4, type, 4);
  uint8_t crc[4];
  PutBig32(crc, libdeflate_crc32(libdeflate_crc32(0, head + 4, 4), data, static_cast<size_t>(size)));
  out->insert(out->end(), head, head + 8);
  out->insert(out->end(), data, data + size);
  out->insert(out->end(), crc, crc + 4);
}

// The rows as the PNG filters them: each row's filter byte (0, none) and
// its packed pixels, rows from the top. Null when memory is short.
uint8_t* FilteredRows(const PalettePicture& picture, int depth, uint64_t* size) {
  const uint64_t width = static_cast<uint64_t>(picture.width);
  const uint64_t rowBytes = PackedRowBytes(width, depth);
  *size = (rowBytes + 1) * static_cast<uint64_t>(picture.height);
  if (*size > SIZE_MAX) return nullptr;
  uint8_t* rows = static_cast<uint8_t*>(malloc(static_cast<size_t>(*size)));
  if (rows == nullptr) return nullptr;
  uint8_t* at = rows;
  for (int y = 0; y < picture.height; ++y, at += rowBytes + 1) {
    const uint64_t row = static_cast<uint64_t>(picture.order == kRowsBottomUp ? picture.height - 1 - y : y);
    at[0] = 0;
    PackRow(picture.pixels + row * picture.stride, width, depth, at + 1);
  }
  return rows;
}

// A piece of the filtered rows and the raw deflate blocks it becomes. Every
// piece but the last ends in an empty stored block in place of the end of
// the stream, so that the pieces' blocks, one after the other, make one
// stream.
struct Piece {
  const uint8_t* rows;
  uint64_t size;
  bool last;
  uint8_t* blocks;  // malloc'ed; null when memory ran short
  uint64_t blocksSize;
};

struct PieceJobs {
  Piece* pieces;
  int level;
};

// Empty stored block: its three header bits (not last, stored), zero, go
// into the bits left over after the end of the block before, the rest of
// that byte is skipped, then come its length 0 and the length's complement.
const uint8_t kEmptyStoredLengths[4] = {0x00, 0x00, 0xFF, 0xFF};
const uint64_t kEmptyStoredBlockBytes = 1 + sizeof kEmptyStoredLengths;

// Turns a whole raw deflate stream into blocks another stream can follow:
// the last block's "last" bit cleared, an empty stored block after it.
// zlib's inflate stops at each block boundary (Z_BLOCK) and tells how many
// bits of the last byte it took are left over, which places the next
// block's header. False when the stream does not read back.
bool ContinueAfter(uint8_t* blocks, uint64_t* size) {
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  uint8_t scratch[16384];
  stream.next_in = blocks;
  stream.avail_in = static_cast<uInt>(*size);
  uint8_t* lastHeader = blocks;  // the byte and bit where the last block began
  int lastHeaderBit = 0;
  int leftOver = 0;  // at the end of the block inflate stopped after
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = scratch;
    stream.avail_out = sizeof scratch;
    result = inflate(&stream, Z_BLOCK);
    if (result != Z_OK || (stream.data_type & 128) == 0) continue;
    leftOver = stream.data_type & 7;
    if ((stream.data_type & 64) == 0) {  // a block follows
      lastHeader = leftOver != 0 ? stream.next_in - 1 : stream.next_in;
      lastHeaderBit = leftOver != 0 ? 8 - leftOver : 0;
    }
  }
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) return false;
  *lastHeader &= static_cast<uint8_t>(~(1u << lastHeaderBit));
  uint8_t* end = blocks + *size;
  if (leftOver < 3) *end++ = 0;  // the header runs into a byte of its own
  memcpy(end, kEmptyStoredLengths, sizeof kEmptyStoredLengths);
  *size = static_cast<uint64_t>(end + sizeof kEmptyStoredLengths - blocks);
  return true;
}

void CompressPiece(void* context, int index) {
  const PieceJobs& jobs = *static_cast<const PieceJobs*>(context);
  Piece& piece = jobs.pieces[index];
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(jobs.level);
  if (compressor == nullptr) return;
  const size_t bound = libdeflate_deflate_compress_bound(compressor, static_cast<size_t>(piece.size));
  piece.blocks = static_cast<uint8_t*>(malloc(bound + kEmptyStoredBlockBytes));
  if (piece.blocks != nullptr) {
    piece.blocksSize = libdeflate_deflate_compress(compressor, piece.rows, static_cast<size_t>(piece.size),
                                                   piece.blocks, bound);
    if (piece.blocksSize == 0 || (!piece.last && !ContinueAfter(piece.blocks, &piece.blocksSize))) {
      free(piece.blocks);
      piece.blocks = nullptr;
    }
  }
  libdeflate_free_compressor(compressor);
}

void RunInTurn(void (*job)(void* context, int index), void* context, int count) {
  for (int i = 0; i < count; ++i) job(context, i);
}

// The zlib stream of the filtered rows: its header, the pieces' blocks and
// the Adler-32 of the rows. False with the reason when memory ran short.
bool Deflate(const uint8_t* rows, uint64_t size, const PngCompression& compression, PngRunJobs run,
             std::vector<uint8_t>* stream, std::string* reason) {
  // The rows split evenly into as many pieces of about pieceBytes as fit.
  uint64_t count = compression.pieceBytes != 0 ? size / compression.pieceBytes : 1;
  if (count == 0) count = 1;
  const uint64_t pieceBytes = (size + count - 1) / count;
  Piece* pieces =
      count <= INT32_MAX ? static_cast<Piece*>(calloc(static_cast<size_t>(count), sizeof(Piece))) : nullptr;
  if (pieces == nullptr) {
    *reason = "PNG encoding failed: not enough memory";
    return false;
  }
  for (uint64_t i = 0; i < count; ++i) {
    pieces[i].rows = rows + i * pieceBytes;
    pieces[i].size = i + 1 < count ? pieceBytes : size - i * pieceBytes;
    pieces[i].last = i + 1 == count;
  }
  PieceJobs jobs = {pieces, compression.level};
  (run != nullptr ? run : RunInTurn)(CompressPiece, &jobs, static_cast<int>(count));
  bool compressed = true;
  uint64_t total = 0;
  for (uint64_t i = 0; i < count; ++i) {
    compressed = compressed && pieces[i].blocks != nullptr;
    total += pieces[i].blocksSize;
  }
  if (compressed) {
    // The header: deflate with a 32 KiB window, the slowest kind of
    // compression, and the check bits that make it a multiple of 31.
    const uint8_t header[2] = {0x78, 0xDA};
    uint8_t check[4];
    PutBig32(check, libdeflate_adler32(1, rows, static_cast<size_t>(size)));
    stream->reserve(sizeof header + total + sizeof check);
    stream->insert(stream->end(), header, header + sizeof header);
    for (uint64_t i = 0; i < count; ++i)
      stream->insert(stream->end(), pieces[i].blocks, pieces[i].blocks + pieces[i].blocksSize);
    stream->insert(stream->end(), check, check + sizeof check);
  } else {
    *reason = "PNG encoding failed: not enough memory for the compressor";
  }
  for (uint64_t i = 0; i < count; ++i) free(pieces[i].blocks);
  free(pieces);
  return compressed;
}

}  // namespace

int PngBitDepth(int usedEntries) {
  if (usedEntries <= 2) return 1;
  if (usedEntries <= 4) return 2;
  return 4;
}

PngCompression PngCompressionForSize(uint64_t packedBytes) {
  if (packedBytes <= kSlowestLevelUpTo) return PngCompression{12, 0};
  return PngCompression{10, kPieceBytes};
}

bool EncodePngWith(const PalettePicture& picture, bool transparentEntry, const PngCompression& compression,
                   std::vector<uint8_t>* out, std::string* reason, PngRunJobs run) {
  const int depth = PngBitDepth(picture.usedEntries);
  if (picture.width <= 0 || picture.height <= 0) {
    *reason = "PNG encoding failed: a picture without pixels";
    return false;
  }
  uint64_t filteredSize = 0;
  uint8_t* filtered = FilteredRows(picture, depth, &filteredSize);
  if (filtered == nullptr) {
    *reason = "PNG encoding failed: not enough memory for the rows";
    return false;
  }
  std::vector<uint8_t> stream;
  const bool deflated = Deflate(filtered, filteredSize, compression, run, &stream, reason);
  free(filtered);
  if (!deflated) return false;

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out->reserve(out->size() + sizeof kSignature + 5 * kChunkBytes + 13 + 3 * 5 + 5 + stream.size() +
               (stream.size() / kLargestChunk + 1) * kChunkBytes);
  out->insert(out->end(), kSignature, kSignature + sizeof kSignature);
  uint8_t header[13];
  PutBig32(header, static_cast<uint32_t>(picture.width));
  PutBig32(header + 4, static_cast<uint32_t>(picture.height));
  header[8] = static_cast<uint8_t>(depth);
  header[9] = 3;   // palette
  header[10] = 0;  // deflate
  header[11] = 0;  // a filter byte before each row
  header[12] = 0;  // not interlaced
  AppendChunk(out, "IHDR", header, sizeof header);
  uint8_t palette[3 * (kTransparentIndex + 1)];
  for (int entry = 0; entry < picture.usedEntries; ++entry) {
    palette[3 * entry] = picture.palette[entry].red;
    palette[3 * entry + 1] = picture.palette[entry].green;
    palette[3 * entry + 2] = picture.palette[entry].blue;
  }
  AppendChunk(out, "PLTE", palette, 3 * static_cast<uint64_t>(picture.usedEntries));
  if (transparentEntry && picture.usedEntries > kTransparentIndex) {
    const uint8_t alpha[kTransparentIndex + 1] = {255, 255, 255, 255, 0};
    AppendChunk(out, "tRNS", alpha, sizeof alpha);
  }
  for (uint64_t at = 0; at < stream.size(); at += kLargestChunk) {
    const uint64_t left = stream.size() - at;
    AppendChunk(out, "IDAT", stream.data() + at, left < kLargestChunk ? left : kLargestChunk);
  }
  AppendChunk(out, "IEND", header, 0);  // no data (libdeflate's CRC takes a null pointer for a fresh start)
  return true;
}

bool EncodePng(const PalettePicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason, PngRunJobs run) {
  const uint64_t packedBytes =
      PackedRowBytes(static_cast<uint64_t>(picture.width), PngBitDepth(picture.usedEntries)) *
      static_cast<uint64_t>(picture.height);
  return EncodePngWith(picture, transparentEntry, PngCompressionForSize(packedBytes), out, reason, run);
}
