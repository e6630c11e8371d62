/*
 * Each reader returns a WrittenImage by value and reports failure through its readable and problem
 * fields. ReadPng leaves the decoding to libpng and stores the rows it delivers, while ReadBmp
 * loads the whole file and picks the header fields, palette and rows out by offset. For palette
 * pictures of up to 8 bits, both leave one index per byte with the top row first and no row
 * padding, so the results compare directly with expected indices.
 */
#include "tests/cli/written_images.h"

#include <png.h>
#include <stdio.h>

#include "tests/cli/cli_runner.h"

namespace {

WrittenImage Unreadable(const std::string& problem) {
  WrittenImage image{};
  image.readable = false;
  image.problem = problem;
  return image;
}

// Builds a little-endian value by starting at the highest byte: 36 04 00 00 (hex) gives 0x436, or
// 1078. The caller must ensure that at + count lies within bytes; count is at most 4.
uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

WrittenImage ReadPng(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return Unreadable("no such file");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  WrittenImage image{};
  // libpng jumps back here on an error in any later call, so this one branch releases the structs
  // and the file. The partly filled image is dropped.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return Unreadable("libpng rejected the file");
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.bitDepth = png_get_bit_depth(png, info);
  image.colorType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int paletteSize = 0;
  if (png_get_PLTE(png, info, &palette, &paletteSize) != 0) {
    for (int i = 0; i < paletteSize; ++i)
      image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0)
    image.alpha.assign(alpha, alpha + alphaCount);
  // Packed indices are spread to one per byte. This must precede png_read_update_info, so that
  // png_get_rowbytes counts the unpacked row; bitDepth keeps the depth read from the file.
  if (image.colorType == PNG_COLOR_TYPE_PALETTE && image.bitDepth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  image.indices.resize(rowBytes * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.indices.data() + rowBytes * y, nullptr);
  // Reading on to the end of the stream lets errors behind the last row fail the read too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(file);
  image.readable = true;
  return image;
}

WrittenImage ReadBmp(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.size() < 54) return Unreadable("shorter than the BMP headers");
  if (bytes[0] != 'B' || bytes[1] != 'M') return Unreadable("no BM signature");
  WrittenImage image{};
  image.fileSize = Little(bytes, 2, 4);
  image.dataOffset = Little(bytes, 10, 4);
  image.infoSize = Little(bytes, 14, 4);
  image.width = static_cast<int32_t>(Little(bytes, 18, 4));
  image.bmpHeight = static_cast<int32_t>(Little(bytes, 22, 4));
  image.height = image.bmpHeight < 0 ? -image.bmpHeight : image.bmpHeight;
  image.planes = static_cast<uint16_t>(Little(bytes, 26, 2));
  image.bitDepth = static_cast<int>(Little(bytes, 28, 2));
  image.compression = Little(bytes, 30, 4);
  image.imageSize = Little(bytes, 34, 4);
  image.colorsUsed = Little(bytes, 46, 4);
  const uint64_t paletteStart = 14 + static_cast<uint64_t>(image.infoSize);
  const uint64_t paletteEnd = paletteStart + 4ull * image.colorsUsed;
  // Rows are padded to a multiple of four bytes: 333 pixels at 8 bits take 336.
  const uint64_t rowBytes = (static_cast<uint64_t>(image.width) * image.bitDepth / 8 + 3) / 4 * 4;
  const uint64_t pixelsEnd = static_cast<uint64_t>(image.dataOffset) + rowBytes * image.height;
  if (image.bitDepth != 8 || paletteEnd > image.dataOffset || pixelsEnd > bytes.size()) {
    return Unreadable("not an uncompressed 8-bit BMP that fits its file");
  }
  for (uint64_t at = paletteStart; at < paletteEnd; at += 4) {
    // BMP stores an entry as blue, green, red and a fourth byte.
    image.palette.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    image.paletteReserved.push_back(bytes[at + 3]);
  }
  image.indices.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    // In a bottom-up file of 197 rows, the top row is stored row 196.
    const int stored = image.bmpHeight > 0 ? image.height - 1 - y : y;
    const uint64_t from = image.dataOffset + rowBytes * static_cast<uint64_t>(stored);
    for (int x = 0; x < image.width; ++x)
      image.indices[static_cast<size_t>(y) * image.width + x] = bytes[from + x];
  }
  image.readable = true;
  return image;
}
