/*
 * Turns pixels held in memory into the bytes of PNG and BMP files. MakeArtworkFile is the entry:
 * it describes a BMP layout as a BmpForm for MakeBmp and leaves the other layouts to MakePng,
 * which encodes through libpng. Both collect the palette with PaletteOf and look pixels up in that
 * same list with IndexOf, so indices and stored entries agree. The last functions write or patch
 * files by byte offset, so that a header can disagree with its data; WithGarbledData relies on the
 * chunk order PngOfZeroRows produces. No state is kept between calls.
 */
#include "tests/cli/artwork_files.h"

#include <png.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>

namespace {

// High byte first, the order PNG uses for its numbers: 13 becomes 00 00 00 0D.
void PutBig32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data, which is why the two are
// joined before the sum is taken. `type` must have four characters; empty data is fine, as for
// IEND.
void PutPngChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBig32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Low byte first, as BMP stores numbers, with anything above `count` bytes dropped: 2835 (0x0B13)
// in 4 bytes becomes 13 0B 00 00. `count` may be at most 4.
void Put(Bytes& out, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Colours in order of first appearance. Alpha takes part in the comparison, so the same colour
// with two alphas takes two entries. The number of entries is not limited here; the layout must
// have room for them.
std::vector<Rgba> PaletteOf(const ArtworkPixels& art) {
  std::vector<Rgba> palette;
  for (const Rgba& p : art.pixels)
    if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
  return palette;
}

// `p` must be in `palette`: a missing colour would give the palette's size, which is no entry,
// rather than an error.
uint8_t IndexOf(const std::vector<Rgba>& palette, const Rgba& p) {
  return static_cast<uint8_t>(std::find(palette.begin(), palette.end(), p) - palette.begin());
}

// The write callback of libpng; the I/O pointer is the Bytes that MakePng registered.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Draws the picture into one buffer, then has libpng encode it into `out`. A palette layout needs
// at most 2^depth distinct colours, because an index is shifted into its byte without being
// masked.
Bytes MakePng(const ArtworkPixels& art, ArtworkLayout layout) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  const std::vector<Rgba> palette = PaletteOf(art);
  // These defaults are kPngRgba's. kPngRgba16Interlaced keeps them too, and `wide` raises its
  // depth to 16 below.
  int depth = 8, type = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
  const bool wide = layout == kPngRgba16Interlaced;
  switch (layout) {
    case kPngPalette1:
      depth = 1;
      type = PNG_COLOR_TYPE_PALETTE;
      break;
    case kPngPalette2:
      depth = 2;
      type = PNG_COLOR_TYPE_PALETTE;
      break;
    case kPngPalette4:
      depth = 4;
      type = PNG_COLOR_TYPE_PALETTE;
      break;
    case kPngPalette8:
      type = PNG_COLOR_TYPE_PALETTE;
      break;
    case kPngGreyAlpha:
      type = PNG_COLOR_TYPE_GRAY_ALPHA;
      channels = 2;
      break;
    case kPngRgb:
      type = PNG_COLOR_TYPE_RGB;
      channels = 3;
      break;
    default:
      break;
  }
  png_set_IHDR(png, info, art.width, art.height, wide ? 16 : depth, type,
               wide ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // This only adds the chunk; the samples are stored as they are given.
  if (wide) png_set_gAMA(png, info, 1.0);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> colours;
    std::vector<png_byte> alpha;
    for (const Rgba& p : palette) {
      colours.push_back({p.red, p.green, p.blue});
      alpha.push_back(p.alpha);
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // A palette PNG has its alpha here, one value per entry in the same order as the colours.
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  png_write_info(png, info);
  // Room for four samples a pixel, the widest case. Narrower layouts fill only the front of a row,
  // and libpng reads no more than the header's format needs.
  const size_t rowBytes = static_cast<size_t>(art.width) * 4 * (wide ? 2 : 1);
  std::vector<png_byte> image(rowBytes * art.height, 0);
  std::vector<png_bytep> rows;
  for (int y = 0; y < art.height; ++y) {
    png_bytep row = &image[rowBytes * y];
    rows.push_back(row);
    for (int x = 0; x < art.width; ++x) {
      const Rgba& p = art.pixels[static_cast<size_t>(y) * art.width + x];
      const uint8_t values[4] = {p.red, p.green, p.blue, p.alpha};
      if (type == PNG_COLOR_TYPE_PALETTE) {
        const int index = IndexOf(palette, p);
        const int bit = x * depth;
        // Pixels fill a byte from its high bits. With depth 2, x = 5 starts at bit 10: byte 1,
        // shifted left by 8 - 2 - 2 = 4. The OR relies on the image starting out as zeros.
        row[bit / 8] = static_cast<png_byte>(row[bit / 8] | index << (8 - depth - bit % 8));
      } else if (channels == 2) {
        // Red stands for the grey, so the artwork must have equal red, green and blue.
        row[2 * x] = p.red;
        row[2 * x + 1] = p.alpha;
      } else if (wide) {
        // With both bytes equal, the byte order of a 16-bit sample does not matter, and 255
        // becomes the full 65535.
        for (int c = 0; c < 4; ++c) row[8 * x + 2 * c] = row[8 * x + 2 * c + 1] = values[c];  // v * 257
      } else {
        memcpy(&row[static_cast<size_t>(x) * channels], values, static_cast<size_t>(channels));
      }
    }
  }
  // Takes complete rows and makes the Adam7 passes itself when the image is interlaced.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// How a BMP file lays out its header and pixels.
struct BmpForm {
  // Up to 8 the pixels are palette indices and a colour table is written.
  int bits;
  uint32_t headerSize;  // 12, 40 or 124
  bool bitFields;       // red, green, blue (and alpha) fields, after a 40-byte header or in a 124-byte one
  // They also pack 16-bit pixels when bitFields is false; the masks are then left out of the file.
  uint32_t masks[4];    // red, green, blue, alpha
  bool topDown;
  bool alphaZero;  // 32 bits: the fourth bytes left 0
};

// The pixel's value under bit fields: each colour cut to its field's width.
uint32_t FieldValue(const Rgba& p, const uint32_t masks[4]) {
  const uint8_t values[4] = {p.red, p.green, p.blue, p.alpha};
  uint32_t value = 0;
  for (int c = 0; c < 4; ++c) {
    // An absent field has no lowest bit for the search below to find.
    if (masks[c] == 0) continue;
    // `shift` becomes the mask's lowest set bit and `width` the length of its run, so a mask must
    // be one run of at most 8 bits. For 0x07E0 they are 5 and 6: green 85 gives 85 >> 2 = 21,
    // stored as 21 << 5 = 0x02A0. The test against 32 stops the count for 0xFF000000, whose run
    // reaches the top bit.
    int shift = 0, width = 0;
    while (!(masks[c] >> shift & 1)) ++shift;
    while (shift + width < 32 && (masks[c] >> (shift + width) & 1)) ++width;
    value |= static_cast<uint32_t>(values[c] >> (8 - width)) << shift;
  }
  return value;
}

// A BMP of `form`, rows padded to 4 bytes, bottom-up unless asked otherwise;
// 32-bit files keep alpha in the fourth byte as editors write it.
Bytes MakeBmp(const ArtworkPixels& art, const BmpForm& form) {
  const std::vector<Rgba> palette = PaletteOf(art);
  const int bits = form.bits;
  const bool core = form.headerSize == 12;
  // The table has its full 2^bits entries, however few colours the artwork uses.
  const int colours = bits <= 8 ? 1 << bits : 0;
  const uint32_t entryBytes = core ? 3 : 4;
  // Only the 40-byte header is followed by separate masks, three of 4 bytes; the 124-byte one has
  // them inside.
  const uint32_t fieldBytes = form.bitFields && form.headerSize == 40 ? 12 : 0;
  // Rounds the row's bits up to whole 32-bit words: 10 pixels of 4 bits are 40 bits, (40 + 31) /
  // 32 = 2 words, 8 bytes.
  const uint32_t rowBytes = (static_cast<uint32_t>(art.width) * bits + 31) / 32 * 4;
  // Must equal the number of bytes written before the first row. For 8 bits with a 40-byte header
  // that is 14 + 40 + 4 * 256 = 1078, with the core header 14 + 12 + 3 * 256 = 794.
  const uint32_t dataOffset = 14 + form.headerSize + fieldBytes + entryBytes * colours;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put(out, dataOffset + rowBytes * art.height, 4);
  Put(out, 0, 4);
  Put(out, dataOffset, 4);
  Put(out, form.headerSize, 4);
  // A top-down height is stored as its negative in two's complement: 16 rows become 0xFFFFFFF0.
  const uint32_t height =
      form.topDown ? 0u - static_cast<uint32_t>(art.height) : static_cast<uint32_t>(art.height);
  Put(out, static_cast<uint32_t>(art.width), core ? 2 : 4);
  Put(out, height, core ? 2 : 4);
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(bits), 2);
  if (!core) {
    Put(out, form.bitFields ? 3 : 0, 4);
    Put(out, rowBytes * art.height, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, static_cast<uint32_t>(colours), 4);
    Put(out, 0, 4);
    // The 124-byte header has room for four masks, alpha included; after a 40-byte header come
    // three or none.
    for (uint32_t c = 0; c < (form.headerSize == 124 ? 4u : fieldBytes / 4); ++c) Put(out, form.masks[c], 4);
    if (form.headerSize == 124) {
      Put(out, 0x73524742, 4);  // sRGB
      // Zeros fill the rest of the header: 40 + 16 for the masks + 4 + 64 = 124 bytes.
      out.resize(out.size() + 36 + 12 + 16, 0);
    }
  }
  for (int i = 0; i < colours; ++i) {
    // Unused entries are written as black, so that the table is as long as dataOffset assumes.
    const Rgba p = i < static_cast<int>(palette.size()) ? palette[i] : Rgba{0, 0, 0, 0};
    out.push_back(p.blue);
    out.push_back(p.green);
    out.push_back(p.red);
    if (!core) out.push_back(0);
  }
  for (int r = 0; r < art.height; ++r) {
    // Bottom-up files begin with the picture's last row: with 5 rows, r = 0 takes y = 4.
    const int y = form.topDown ? r : art.height - 1 - r;
    Bytes row(rowBytes, 0);
    for (int x = 0; x < art.width; ++x) {
      const Rgba& p = art.pixels[static_cast<size_t>(y) * art.width + x];
      if (bits <= 8) {
        const int bit = x * bits;
        row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | IndexOf(palette, p) << (8 - bits - bit % 8));
      } else if (bits == 16 || form.bitFields) {
        const uint32_t value = FieldValue(p, form.masks);
        // Low byte first, so a 16-bit 0xF800 is stored as 00 F8.
        for (int b = 0; b < bits / 8; ++b) row[x * bits / 8 + b] = static_cast<uint8_t>(value >> (8 * b));
      } else {
        const int step = bits / 8;
        row[x * step] = p.blue;
        row[x * step + 1] = p.green;
        row[x * step + 2] = p.red;
        if (step == 4) row[x * step + 3] = form.alphaZero ? 0 : p.alpha;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

// Indexed by the enum's value, so the names must stay in the order of ArtworkLayout, and a new
// layout needs its name at the same place.
const char* LayoutName(ArtworkLayout layout) {
  static const char* const names[] = {"PngPalette1",  "PngPalette2", "PngPalette4", "PngPalette8",
                                      "PngGreyAlpha", "PngRgb",      "PngRgba",     "PngRgba16Interlaced",
                                      "Bmp1",         "Bmp4",        "Bmp8",        "Bmp24",
                                      "Bmp32",        "Bmp16",       "Bmp16Fields", "Bmp24TopDown",
                                      "Bmp32Opaque",  "Bmp32Fields", "BmpCore8"};
  return names[layout];
}

// Relies on the enum listing the PNG layouts before kBmp1 and the BMP ones from there on.
const char* LayoutExtension(ArtworkLayout layout) { return layout >= kBmp1 ? ".bmp" : ".png"; }

int LayoutColours(ArtworkLayout layout) {
  switch (layout) {
    case kPngPalette1:
    case kBmp1:
    case kBmp16:
    case kBmp16Fields:
      return 2;
    case kPngPalette2:
      return 4;
    case kPngPalette4:
    case kBmp4:
      return 16;
    default:
      return 256;
  }
}

// Palette PNGs count because of their tRNS chunk. kBmp32 does not, although MakeBmp writes alpha
// into its fourth bytes.
bool LayoutHasAlpha(ArtworkLayout layout) {
  return (layout < kBmp1 && layout != kPngRgb) || layout == kBmp32Fields;
}

Bytes MakeArtworkFile(const ArtworkPixels& art, ArtworkLayout layout) {
  const uint32_t none[4] = {0, 0, 0, 0};
  const uint32_t fields565[4] = {0xF800, 0x07E0, 0x001F, 0};
  const uint32_t fields555[4] = {0x7C00, 0x03E0, 0x001F, 0};
  const uint32_t fieldsRgba[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000u};
  // Copies the masks one by one, since an array parameter is only a pointer and cannot initialise
  // the array in BmpForm.
  auto form = [](int bits, uint32_t headerSize, bool bitFields, const uint32_t masks[4], bool topDown,
                 bool alphaZero) {
    BmpForm f = {bits, headerSize, bitFields, {masks[0], masks[1], masks[2], masks[3]}, topDown, alphaZero};
    return f;
  };
  switch (layout) {
    case kBmp1:
    case kBmp4:
    case kBmp8:
    case kBmp24:
    case kBmp32: {
      // Indexed from kBmp1, so these five layouts must stay adjacent and in this order in the
      // enum: kBmp24 is the fourth and gets 24.
      const int bits[] = {1, 4, 8, 24, 32};
      return MakeBmp(art, form(bits[layout - kBmp1], 40, false, none, false, false));
    }
    case kBmp16:
      // 5-5-5 is what a 16-bit BMP means when it has no masks, so they shape the pixels but are
      // not written.
      return MakeBmp(art, form(16, 40, false, fields555, false, false));
    case kBmp16Fields:
      return MakeBmp(art, form(16, 40, true, fields565, false, false));
    case kBmp24TopDown:
      return MakeBmp(art, form(24, 40, false, none, true, false));
    case kBmp32Opaque:
      return MakeBmp(art, form(32, 40, false, none, false, true));
    case kBmp32Fields:
      return MakeBmp(art, form(32, 124, true, fieldsRgba, false, false));
    case kBmpCore8:
      return MakeBmp(art, form(8, 12, false, none, false, false));
    default:
      return MakePng(art, layout);
  }
}

// Levels 0 to 3 give 255, 170, 85 and 0. Higher levels are no greys; ArtworkOfLevels sorts them
// out before calling.
Rgba LevelColour(int level) {
  const uint8_t grey = static_cast<uint8_t>(255 - 85 * level);
  return Rgba{grey, grey, grey, 255};
}

// `levels` runs row by row from the top and must hold width * height values, because the encoders
// read that many pixels.
ArtworkPixels ArtworkOfLevels(int width, int height, const Bytes& levels, Rgba transparent) {
  ArtworkPixels art = {width, height, {}};
  for (uint8_t level : levels) art.pixels.push_back(level >= 4 ? transparent : LevelColour(level));
  return art;
}

// A PNG file whose header says `width` x `height`, and whose pixel data are
// `rows` rows of `rowBytes` zero bytes (a filter byte each included),
// compressed as tightly as zlib can.
Bytes PngOfZeroRows(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced, size_t rows,
                    size_t rowBytes) {
  // Written chunk by chunk without libpng, so the size in the header need not match the rows that
  // follow.
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes head;
  PutBig32(head, width);
  PutBig32(head, height);
  head.insert(head.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0,
                           static_cast<uint8_t>(interlaced ? 1 : 0)});
  PutPngChunk(out, "IHDR", head);
  z_stream stream = {};
  deflateInit(&stream, 9);
  const Bytes row(rowBytes, 0);
  // Sized for the whole stream in advance, so the loop can feed row after row without emptying the
  // output.
  Bytes data(deflateBound(&stream, rows * rowBytes) + 64);
  stream.next_out = data.data();
  stream.avail_out = static_cast<uInt>(data.size());
  for (size_t i = 0; i < rows; ++i) {
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    // The last row must come with Z_FINISH, which writes out what zlib still holds and ends the
    // stream. With no rows the loop does not run and IDAT is empty.
    deflate(&stream, i + 1 == rows ? Z_FINISH : Z_NO_FLUSH);
  }
  data.resize(stream.total_out);
  deflateEnd(&stream);
  PutPngChunk(out, "IDAT", data);
  PutPngChunk(out, "IEND", {});
  return out;
}

// `png` with a chunk of `type` and `bytes` bytes of text after its header.
Bytes WithChunkAfterHeader(const Bytes& png, const char* type, size_t bytes) {
  Bytes chunk;
  // PutPngChunk gives the new chunk a correct length and CRC, so a reader has to deal with its
  // type and size.
  PutPngChunk(chunk, type, Bytes(bytes, 'a'));
  Bytes out = png;
  // 33 is the 8-byte signature plus IHDR's length, type, 13 bytes of data and CRC: 8 + 4 + 4 + 13
  // + 4.
  out.insert(out.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
  return out;
}

// `png` (as PngOfZeroRows makes it) whose image data start with two bytes
// that are no zlib header, its CRC made good again.
Bytes WithGarbledData(Bytes png) {
  // IDAT must follow IHDR directly, so a file with another chunk put in between does not fit here.
  const size_t chunk = 33;  // after the signature and IHDR
  const size_t length =
      size_t(png[chunk]) << 24 | size_t(png[chunk + 1]) << 16 | png[chunk + 2] << 8 | png[chunk + 3];
  // The data start after the chunk's 4-byte length and 4-byte type. A zlib header has 8 in the low
  // four bits of its first byte, which 0 does not.
  png[chunk + 8] = png[chunk + 9] = 0;
  // Covers the type and the data but not the length. With a matching CRC the damage shows up when
  // the data are decompressed, not in the checksum.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + chunk + 4, static_cast<uInt>(4 + length)));
  for (int i = 0; i < 4; ++i) png[chunk + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

// A 24-bit BMP header for `width` x `height` followed by `dataBytes` bytes.
Bytes BmpHeadOnly(uint32_t width, uint32_t height, size_t dataBytes) {
  Bytes out(54 + dataBytes, 0x80);
  // Thirteen 32-bit values after the two letters fill the 54-byte header: 2 + 13 * 4. The seventh
  // joins two 16-bit fields, 1 in the low half and 24 bits per pixel in the high half. The file
  // size is left 0, and width and height are independent of `dataBytes`.
  const uint32_t fields[] = {0, 0, 54, 40, width, height, 1 | 24 << 16, 0, 0, 0, 0, 0, 0};
  out[0] = 'B';
  out[1] = 'M';
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) PutLittle(out, 2 + 4 * i, fields[i], 4);
  return out;
}
