// Reading back the PNG and BMP files the converter writes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  bool operator==(const Rgb& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
};

struct WrittenImage {
  bool readable;
  std::string problem;  // why it could not be read
  int width;
  int height;
  int bitDepth;   // PNG: bits per index; BMP: bits per pixel
  int colorType;  // PNG colour type (3 is palette); 0 for BMP
  std::vector<Rgb> palette;
  std::vector<uint8_t> alpha;    // PNG tRNS entries, empty without the chunk
  std::vector<uint8_t> indices;  // palette indices, top row first
  // BMP only: the file and info header fields.
  uint32_t fileSize;
  uint32_t dataOffset;
  uint32_t infoSize;
  int32_t bmpHeight;  // as stored: positive means bottom-up
  uint16_t planes;
  uint32_t compression;
  uint32_t imageSize;
  uint32_t colorsUsed;
  std::vector<uint8_t> paletteReserved;  // the fourth byte of every BMP palette entry
};

WrittenImage ReadPng(const std::string& path);
WrittenImage ReadBmp(const std::string& path);
