// What the viewer makes of one file: a picture, or a pack's pictures, each
// with its bytes and its description from the core; or the reason, in the
// converter's words, why it shows none. Nothing here knows GTK.
//
// The viewer runs on files it did not choose (a file manager hands them
// over), so nothing takes room before the bytes present justify it: a
// loose picture is recognised from its head and its true size, and its
// bytes are read only when its pixel data are there; a pack is read
// through the pack reader from the file, and an entry is decoded only into
// room no larger than the largest picture file.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/picture_colours.h"
#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"

// What recognises and shows the pictures: the preferences.
struct ViewerSettings {
  bool invertLevels;
  uint32_t transparentColor;  // as PictureSettings has it
  bool icons;                 // every 256-byte input is a PID icon
  bool sprites;               // every input of a multiple of 24 bytes is a PSP sprite
  bool checkerboard;          // transparent pixels shown on a checkerboard, else in the colour
  bool transparentPng;        // saved PNG files have the transparent colour transparent
};

// The converter's defaults.
ViewerSettings DefaultViewerSettings();

// The recognition the settings and the name (a file's or an entry's) ask
// for together.
PictureSettings RecognitionFor(const ViewerSettings& settings, const char* name);

// One picture, a loose file or a pack's entry.
struct ShownPicture {
  std::string name;        // for the user, UTF-8 (an entry's name read as code page 932)
  std::string outputName;  // the name the converter names its PNG after (a file's, or the safe entry name)
  std::string failure;     // why it is not shown (the converter's words, English); empty when it is
  PictureDescription description;
  std::vector<uint8_t> bytes;  // the whole file or entry
};

// 32-bit pixels of a picture, premultiplied BGRA (cairo's ARGB32 and GDK's
// default memory format), rows 4 x width apart, top row first.
struct PicturePixels {
  int width;
  int height;
  std::shared_ptr<uint8_t> pixels;  // freed with free()
  uint64_t size;
};

// Converts the picture for the screen: its transparent pixels clear (for a
// checkerboard under them) or in their colour. False, with the converter's
// words in *failure, when there is no room or nothing to convert.
bool MakePicturePixels(const ShownPicture& picture, const ViewerSettings& settings, PicturePixels* pixels,
                       std::string* failure);

// The converter's PNG file of the picture under the settings (its levels,
// its transparent colour, --png-transparency as the settings say). False
// with the reason in *failure.
bool MakePictureFilePng(const ShownPicture& picture, const ViewerSettings& settings,
                        std::vector<uint8_t>* png, std::string* failure);

enum OpenedKind { kOpenedPicture, kOpenedPack, kOpenedFailed };

struct OpenedFile {
  OpenedKind kind;
  std::string path;
  std::string failure;  // kOpenedFailed: why (the converter's words, English)
  // A picture: one; a pack: every entry that is a picture, or that could
  // not be had (with its failure), in the table's order.
  std::vector<ShownPicture> pictures;
  PackKind packKind;
  uint32_t entryCount;
  uint32_t otherEntries;  // entries that are no pictures
};

// Opens the file at `path` under the settings.
OpenedFile OpenPictureFile(const std::string& path, const ViewerSettings& settings);

// The converter's names for the PNG files of the shown pictures among
// `pictures` (those without a failure) in one folder, in order: as
// `dravello convert` names a pack's pictures (the stem and .png; both keep
// their extension where two would clash; then ~2, ~3).
std::vector<std::string> ConvertedNames(const std::vector<const ShownPicture*>& pictures);
