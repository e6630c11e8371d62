// The GIMP plug-in's format work, the same for GIMP 2.10 and GIMP 3 (each
// has a small file of its own for its API): opening a picture or a pack into
// indexed layers, and making a picture file of an image's pixels through the
// encoder. Nothing here names a GIMP type; the glue hands over paths and
// pixels and takes layers, bytes and words.
//
// Opening is bounded by the bytes present: a picture file is read up to the
// largest picture file there is, a pack through its table and only the
// entries of a picture's size, and a picture whose header declares more
// pixel data than its bytes hold is refused before room is taken for it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "artwork/artwork_encoder.h"
#include "artwork/artwork_levels.h"
#include "formats/picture_decoder.h"

// What a picture was when it was opened, kept with the image (as a parasite
// of this name) so that exporting makes the same kind of file again.
struct KeptPicture {
  ImageKind kind;
  int depth;    // 1 or 2
  bool masked;  // a 2-bit PGD with its mask plane
};
extern const char* const kKeptPictureParasite;

// The parasite's text, "pgd depth=2 mask=1", and back; false for a text
// that is no such record.
std::string KeptPictureText(const KeptPicture& kept);
bool ParseKeptPicture(const char* text, size_t size, KeptPicture* kept);

// One layer of an opened image: the picture's pixels as GIMP's indexed layers
// hold them, rows from the top, one index a pixel, with an alpha byte after
// each index when the layer has transparency.
struct OpenedLayer {
  std::string name;  // UTF-8: the entry's name in a pack; empty for a lone picture
  int x;             // where the layer lies in the image
  int y;
  int width;
  int height;
  bool alpha;
  std::unique_ptr<uint8_t[]> pixels;
  KeptPicture kept;
};

// The colours of the opened image's palette: the four greys as the converter
// shows them (a lone 1-bit picture has black and white only) and, where
// pixels can be transparent, the transparent colour, which exports as
// transparent again.
struct OpenedImage {
  int width;
  int height;
  int colourCount;
  uint8_t colours[kPictureColourCount * 3];  // red, green, blue
  bool lonePicture;                          // one picture, whose KeptPicture goes with the image
  std::vector<OpenedLayer> layers;           // the first entry first
  std::vector<std::string> messages;         // what the user is told: entries left out or damaged
};

// Opens the picture file at `path` as the load procedure of `kind` does: a
// PGD by its magic; an icon or a sprite, which carry no identifying bytes,
// by the name the file was given. False with the reason in *reason.
bool OpenPictureFile(const char* path, ImageKind kind, OpenedImage* image, std::string* reason);

// Opens the pack at `path` (FPK, PAR or PVA, by its content) as one image
// with a layer per picture, named after its entry and laid out in rows so
// that all are seen; `packName` names the pack in the messages. False when
// the pack cannot be read or holds no picture.
bool OpenPackFile(const char* path, const std::string& packName, OpenedImage* image, std::string* reason);

// The choices of an export. `depth` 0 is the depth the picture had when it
// was opened (2 for an image that was not opened from a picture); the mask
// auto gives a mask plane when some pixel is transparent and, too, when the
// picture opened had one.
struct ExportChoices {
  ImageKind kind;
  int depth;  // 0, 1 or 2
  MaskChoice mask;
  bool pad;
  bool strict;
};

// One export, fed the image's pixels a few rows at a time.
struct PictureExport {
  EncodeChoices choices;
  ArtworkLevels levels;
  bool maskWithoutDepth;  // a mask plane asked for at depth 1
};

// Starts an export of a `width` x `height` image; `kept` is what the picture
// was when it was opened, or null.
void StartExport(int width, int height, const ExportChoices& choices, const KeptPicture* kept,
                 PictureExport* picture);

// Takes `rowCount` rows of 8-bit RGBA pixels from row `firstRow` on, rows
// `stride` bytes apart.
void PutExportRows(const uint8_t* rgba, uint64_t stride, int firstRow, int rowCount, PictureExport* picture);

// Makes the file's bytes in *file. False with the refusal in *reason; true
// with the notes and warnings for the user (the file written as `name`) in
// *notices.
bool FinishExport(PictureExport* picture, const std::string& name, std::vector<uint8_t>* file,
                  std::string* reason, std::vector<std::string>* notices);

// Writes `bytes` to `path`; a file that cannot be written whole is removed.
bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes, std::string* reason);
