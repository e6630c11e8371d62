// The facts every desktop front end shares, written once: the handheld's six
// file types (extension, MIME type, names), what a picture is shown with
// when no setting says otherwise (the converter's defaults), which
// recognition a file's name asks for, and how much room a picture may claim
// for the bytes it really holds.
//
// The shared MIME database's file, the thumbnailer's entry, the Qt
// plug-in's metadata, the Windows registration and the page's manifest are
// made from this table or checked against it by a test. Nothing here knows a
// host: the gdk-pixbuf loader, the Qt plug-in, the thumbnail maker, the WIC
// DLL, the page, the viewer and the GIMP plug-in all include it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "formats/little_endian.h"
#include "formats/picture_decoder.h"

struct FileType {
  const char* extension;     // the usual file name ending, with its dot, in small letters
  const char* mimeType;      // as the shared MIME database names it
  const char* name;          // what a user reads ("P/ECE picture")
  const char* japaneseName;  // the same in Japanese, UTF-8
  const char* acronym;       // "PGD"
  bool picture;              // a picture (PGD, PID, PSP); else a pack (FPK, PAR, PVA)
  bool hasMagic;             // told by its first bytes; icons and sprites only by name and size
};

// Pictures first, in the order the formats are named everywhere.
inline constexpr FileType kFileTypes[] = {
    {".pgd", "image/x-pece-pgd", "P/ECE picture", "P/ECE 画像", "PGD", true, true},
    {".pid", "image/x-pece-pid", "P/ECE icon", "P/ECE アイコン", "PID", true, false},
    {".psp", "image/x-pece-psp", "P/ECE sprite", "P/ECE スプライト", "PSP", true, false},
    {".fpk", "application/x-pece-fpk", "P/ECE file pack", "P/ECE ファイルパック", "FPK", false, true},
    {".par", "application/x-pece-par", "P/ECE compressed pack", "P/ECE 圧縮パック", "PAR", false, true},
    {".pva", "application/x-pece-pva", "P/ECE PVA pack", "P/ECE PVA パック", "PVA", false, true},
};
inline constexpr int kFileTypeCount = sizeof kFileTypes / sizeof kFileTypes[0];
inline constexpr int kPictureFileTypeCount = 3;

inline constexpr const FileType& kPgdFileType = kFileTypes[0];
inline constexpr const FileType& kIconFileType = kFileTypes[1];
inline constexpr const FileType& kSpriteFileType = kFileTypes[2];

// The type whose extension `name` (a file's or a pack entry's name) ends in,
// in any case of letters; null for none, or for a null name. A name that is
// the extension alone without its dot ("pid", as Qt names formats) is taken
// too.
inline const FileType* FileTypeOfName(const char* name) {
  if (name == nullptr) return nullptr;
  size_t length = 0;
  while (name[length] != '\0') ++length;
  for (const FileType& type : kFileTypes) {
    // ".pgd" and "pgd" alike: compare the last three letters, then what
    // stands before them.
    const char* letters = type.extension + 1;
    if (length < 3) continue;
    bool same = true;
    for (int i = 0; i < 3 && same; ++i) {
      char c = name[length - 3 + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == letters[i];
    }
    if (!same) continue;
    if (length == 3 || (length > 4 && name[length - 4] == '.')) return &type;
  }
  return nullptr;
}

// The converter's default levels: inverted, so that level 0 shows white.
inline constexpr bool kDesktopInvertLevels = true;

// The converter's default settings (transparent pixels pure green, which
// the desktop parts show with alpha 0), with icon recognition on when
// `icons` is set and sprite recognition when `sprites` is: icons and sprites
// carry no identifying bytes, so only a caller that knows the input for one
// (by its name or type) asks for them.
inline PictureSettings DesktopPictureSettings(bool icons, bool sprites) {
  PictureSettings settings;
  settings.transparentColor = kDefaultTransparentColor;
  settings.iconSupport = icons;
  settings.spriteSupport = sprites;
  return settings;
}

// The same by a file's or a pack entry's name, or a bare extension (see
// FileTypeOfName): icons for a name of the icon type, sprites for one of the
// sprite type; any other name, or none, asks for neither.
inline PictureSettings PictureSettingsForName(const char* name) {
  const FileType* type = FileTypeOfName(name);
  return DesktopPictureSettings(type == &kIconFileType, type == &kSpriteFileType);
}

// The largest picture file there is: a masked 2-bit PGD of the largest
// sides and its header. A front end that gathers a file's bytes stops there.
inline constexpr uint64_t kLargestPictureFile =
    kPgdHeaderSize + static_cast<uint64_t>(kLargestDimension) * kLargestDimension * 3 / 8;

// The size of the file a PGD picture's header declares (its size field,
// which must be the file's size): what a front end that gathers a file's
// bytes from a stream reads once `head`, the picture's first
// kPgdHeaderSize bytes, has been recognised as a PGD, and no more.
inline uint64_t PgdFileSize(const uint8_t* head) { return ReadLittle32(head + 4); }

// Whether the input of `inputSize` bytes holds enough of the recognised
// `picture`'s pixel data to justify the room its pixels take: at least half
// of what its header declares. A front end that runs on files it did not
// choose (a loader in another program, a thumbnailer, a viewer) refuses a
// picture that fails this as damaged before it takes any room, so that a
// 20-byte header declaring 32760 x 32767 pixels costs nothing; a picture cut
// short by less is shown with the missing bytes as zero, as the converter
// shows it. Icons and sprites, whose sizes follow from the input's, always
// pass.
inline bool PictureDataPresent(const PictureDescription& picture, uint64_t inputSize) {
  if (inputSize < picture.dataOffset) return picture.dataSize == 0;
  const uint64_t present = inputSize - picture.dataOffset;
  return present >= picture.dataSize - picture.dataSize / 2;
}
