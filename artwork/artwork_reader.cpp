#include "artwork/artwork_reader.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "artwork/bmp_reader.h"

const char kPngEndsEarly[] = "the file ends early";
const char kPngUnexpectedLayout[] = "unexpected layout";

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What one byte of a deflate stream can give at most: a 258-byte match in
// two bits.
const uint64_t kLargestInflation = 1032;

// The levels of a picture up to this size are taken at once; for a larger
// one the file's image data are first inflated, into a small window and
// kept nowhere, to show that they hold every row, so that a file whose rows
// are mostly missing costs its bytes' inflation and no more.
const uint64_t kLevelsTakenAtOnce = uint64_t(4) << 20;

bool Failed(int result, ArtworkFailure* failure) {
  failure->result = result;
  return false;
}

// Whether a picture of these sides is refused before any room is taken.
bool TooLarge(int64_t width, int64_t height, uint64_t largestPixels, ArtworkFailure* failure) {
  failure->width = width;
  failure->height = height;
  if (width > kLargestDimension || height > kLargestDimension) return !Failed(kArtworkSideTooLarge, failure);
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > largestPixels)
    return !Failed(kArtworkTooManyPixels, failure);
  return false;
}

// libpng's reading with the transforms that give 8-bit RGBA of the values
// as stored: palettes and low-bit greys expanded, tRNS chunks turned into
// alpha, 16-bit samples cut to their high byte, no gamma correction (the
// greys of the artwork are its levels, whatever gAMA chunk an editor wrote).
// An interlaced file is read pass by pass, each pass's pixels put where they
// belong, so that no whole RGBA picture is ever held. Between setjmp and
// the end of each step only libpng and plain code run and only plain values
// live, so that libpng's longjmp on an error skips nothing.
struct PngInput {
  const uint8_t* bytes;
  uint64_t size;
  uint64_t at;
  char message[160];
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
  PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > input->size - input->at) png_error(png, kPngEndsEarly);
  memcpy(out, input->bytes + input->at, count);
  input->at += count;
}

void OnPngError(png_structp png, png_const_charp message) {
  PngInput* input = static_cast<PngInput*>(png_get_error_ptr(png));
  snprintf(input->message, sizeof input->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct PngHead {
  uint32_t width;
  uint32_t height;
  bool interlaced;
  uint64_t streamBytes;  // what the compressed stream must inflate to
};

// The bytes of the filtered rows: a filter byte and the packed pixels of
// each row, of every pass of an interlaced file.
uint64_t PngStreamBytes(png_structp png, png_infop info, const PngHead& head) {
  const uint64_t pixelBits =
      static_cast<uint64_t>(png_get_bit_depth(png, info)) * png_get_channels(png, info);
  if (!head.interlaced) return head.height * (1 + (head.width * pixelBits + 7) / 8);
  uint64_t bytes = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const uint64_t columns = PNG_PASS_COLS(static_cast<uint64_t>(head.width), pass);
    const uint64_t rows = PNG_PASS_ROWS(static_cast<uint64_t>(head.height), pass);
    if (columns > 0) bytes += rows * (1 + (columns * pixelBits + 7) / 8);
  }
  return bytes;
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

enum StreamCount { kStreamHoldsRows, kStreamShort, kStreamDamaged, kStreamNoRoom };

// Whether the image data of the PNG file's `size` bytes (its IDAT chunks,
// which follow one another) inflate to at least `wanted` bytes. Only the
// chunks' lengths are read, not their CRCs: libpng checks those as it
// reads the rows. zlib's message, when the stream is damaged, goes into
// `message` as libpng words it.
int CountPngStream(const uint8_t* bytes, uint64_t size, uint64_t wanted, char* message, size_t messageSize) {
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK) return kStreamNoRoom;
  uint8_t window[16384];
  uint64_t inflated = 0;
  int count = kStreamShort;
  bool inData = false;
  bool ended = false;
  for (uint64_t at = sizeof kPngSignature; !ended && size - at >= 8;) {
    const uint64_t length = BigEndian32(bytes + at);
    const bool data = memcmp(bytes + at + 4, "IDAT", 4) == 0;
    if (inData && !data) break;  // the data are over
    inData = data;
    const uint64_t room = size - at - 8;
    const uint8_t* next = bytes + at + 8;
    for (uint64_t left = data ? (length < room ? length : room) : 0; !ended && left > 0;) {
      const uInt part = static_cast<uInt>(left < 0x40000000u ? left : 0x40000000u);
      stream.next_in = const_cast<uint8_t*>(next);
      stream.avail_in = part;
      // Until the part is used up and no output is pending.
      do {
        stream.next_out = window;
        stream.avail_out = sizeof window;
        const int result = inflate(&stream, Z_NO_FLUSH);
        inflated += sizeof window - stream.avail_out;
        if (inflated >= wanted) {
          count = kStreamHoldsRows;
          ended = true;
        } else if (result == Z_STREAM_END) {
          ended = true;
        } else if (result == Z_BUF_ERROR) {
          break;  // nothing more to be had of this part
        } else if (result != Z_OK) {
          snprintf(message, messageSize, "IDAT: %s", stream.msg != nullptr ? stream.msg : "damaged data");
          count = kStreamDamaged;
          ended = true;
        }
      } while (!ended && (stream.avail_in > 0 || stream.avail_out == 0));
      next += part;
      left -= part;
    }
    if (length > room || memcmp(bytes + at + 4, "IEND", 4) == 0) break;  // the file ends within it
    at += 12 + length;
    if (at > size) break;
  }
  inflateEnd(&stream);
  return count;
}

// The header and the transforms; false when libpng stopped.
bool ReadPngHead(png_structp png, png_infop info, PngHead* head) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  head->width = png_get_image_width(png, info);
  head->height = png_get_image_height(png, info);
  head->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  head->streamBytes = PngStreamBytes(png, info, *head);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(head->width) * 4;
}

// Every row into the levels, through one row of room.
bool ReadPngRows(png_structp png, png_infop info, const PngHead& head, const LevelRules& rules, uint8_t* row,
                 ArtworkLevels* levels) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int width = static_cast<int>(head.width);
  const int height = static_cast<int>(head.height);
  if (!head.interlaced) {
    for (int y = 0; y < height; ++y) {
      png_read_row(png, row, nullptr);
      PutRgbaPixels(row, width, y, 0, 1, rules, levels);
    }
  } else {
    for (int pass = 0; pass < 7; ++pass) {
      const int columns = static_cast<int>(PNG_PASS_COLS(head.width, pass));
      const int rows = static_cast<int>(PNG_PASS_ROWS(head.height, pass));
      if (columns == 0 || rows == 0) continue;  // libpng skips empty passes too
      for (int r = 0; r < rows; ++r) {
        png_read_row(png, row, nullptr);
        PutRgbaPixels(row, columns, static_cast<int>(PNG_ROW_FROM_PASS_ROW(r, pass)),
                      PNG_PASS_START_COL(pass), 1 << PNG_PASS_COL_SHIFT(pass), rules, levels);
      }
    }
  }
  png_read_end(png, info);
  return true;
}

bool ReadPng(const uint8_t* bytes, uint64_t size, const LevelRules& rules, uint64_t largestPixels,
             ArtworkLevels* levels, ArtworkFailure* failure) {
  PngInput input = {bytes, size, 0, {}};
  snprintf(input.message, sizeof input.message, "%s", kPngUnexpectedLayout);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, OnPngError, OnPngWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Failed(kArtworkOutOfMemory, failure);
  }
  png_set_read_fn(png, &input, ReadPngBytes);
  // Only the chunks the levels need, the palette and its transparency: the
  // others (text, colour profiles and the like, which libpng would inflate
  // and keep) are skipped unread.
  static const png_byte kSkipped[] =
      "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0"
      "zTXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, static_cast<int>(sizeof kSkipped / 5));
  // The sides are checked here; libpng's own limit is higher.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  PngHead head = {0, 0, false, 0};
  bool done = ReadPngHead(png, info, &head);
  if (done && TooLarge(head.width, head.height, largestPixels, failure)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // No file of this size can inflate to the rows its header promises.
  if (done && head.streamBytes / kLargestInflation >= size) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Failed(kArtworkPngDataShort, failure);
  }
  // A large picture's rows must all be there before their room is taken.
  if (done && uint64_t(head.width) * head.height > kLevelsTakenAtOnce) {
    const int count = CountPngStream(bytes, size, head.streamBytes, input.message, sizeof input.message);
    if (count != kStreamHoldsRows) {
      png_destroy_read_struct(&png, &info, nullptr);
      if (count == kStreamDamaged) {
        snprintf(failure->pngMessage, sizeof failure->pngMessage, "%s", input.message);
        return Failed(kArtworkPngFailed, failure);
      }
      return Failed(count == kStreamShort ? kArtworkPngDataShort : kArtworkOutOfMemory, failure);
    }
  }
  if (done) {
    std::vector<uint8_t> row(static_cast<size_t>(head.width) * 4);
    StartLevels(static_cast<int>(head.width), static_cast<int>(head.height), levels);
    done = ReadPngRows(png, info, head, rules, row.data(), levels);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!done) {
    snprintf(failure->pngMessage, sizeof failure->pngMessage, "%s", input.message);
    return Failed(kArtworkPngFailed, failure);
  }
  return true;
}

bool ReadBmp(const uint8_t* bytes, uint64_t size, const LevelRules& rules, uint64_t largestPixels,
             ArtworkLevels* levels, ArtworkFailure* failure) {
  BmpLayout layout;
  const int result = ReadBmpLayout(bytes, size, kLargestDimension, &layout);
  if (result == kBmpSideTooLarge) {
    failure->width = layout.width;
    failure->height = layout.height;
    return Failed(kArtworkSideTooLarge, failure);
  }
  if (result != kBmpOk) {
    failure->bmpResult = result;
    return Failed(kArtworkBmpFailed, failure);
  }
  if (TooLarge(layout.width, layout.height, largestPixels, failure)) return false;
  std::vector<uint8_t> row(static_cast<size_t>(layout.width) * 4);
  StartLevels(layout.width, layout.height, levels);
  for (int y = 0; y < layout.height; ++y) {
    ReadBmpRow(layout, bytes, y, row.data());
    PutRgbaPixels(row.data(), layout.width, y, 0, 1, rules, levels);
  }
  return true;
}

}  // namespace

bool ReadArtworkLevels(const uint8_t* bytes, uint64_t size, const LevelRules& rules, uint64_t largestPixels,
                       ArtworkLevels* levels, ArtworkFailure* failure) {
  memset(failure, 0, sizeof *failure);
  StartLevels(0, 0, levels);
  bool read = false;
  if (size >= sizeof kPngSignature && memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
    read = ReadPng(bytes, size, rules, largestPixels, levels, failure);
  } else if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    read = ReadBmp(bytes, size, rules, largestPixels, levels, failure);
  } else {
    return Failed(kArtworkNotPngOrBmp, failure);
  }
  if (read) FinishLevels(levels);
  return read;
}
