// Every word the GIMP plug-in shows, in English and, through gettext, in
// Japanese (po/ja.po): its menu labels, the export dialog, and its messages.
// The messages about pictures, packs and the encoder are the converter's
// words (cli/messages.cpp), sentence for sentence, so that GIMP, the command
// line and the web page say the same; the tests compare them with the
// converter's. Each core result is worded here and nowhere else in the
// plug-in.
#pragma once

#include <stdint.h>

#include <string>

#include "artwork/artwork_encoder.h"
#include "artwork/artwork_levels.h"
#include "formats/picture_decoder.h"

// The gettext domain of the plug-in, which its catalogs are named after.
extern const char* const kTextDomain;

// Binds the domain to the catalogs in `folder` (locale/LANGUAGE/LC_MESSAGES/),
// in UTF-8, as GIMP shows every text.
void BindPlugInWords(const char* folder);

// The translation of `text` (marked with N_ where it is written).
const char* Translated(const char* text);
#define N_(text) text

// Why a file is not a picture the plug-in opens (a PictureResult).
std::string PictureFailureWords(int pictureResult);

// A picture whose header declares more pixel data than the file holds
// (`inputSize` bytes): refused before any room is taken for its pixels.
std::string PictureDataMissingWords(const PictureDescription& picture, uint64_t inputSize);

// Why a file cannot be read or written, in the system's `words`.
std::string CannotReadWords(const char* words);
std::string CannotWriteWords(const char* path, const char* words);

// A picture too large for the memory there is.
std::string OutOfMemoryWords();

// Why a file is no readable pack (a result of the pack reader's table), and
// why one of its entries cannot be had (a result of its decoding).
std::string PackFailureWords(int packResult);
std::string EntryFailureWords(int packResult);
// A pack among whose entries no picture is.
std::string HoldsNoPicturesWords();
// "pictures.par/readme.txt: broken data in the pack".
std::string EntryProblemWords(const std::string& pack, const std::string& entry, const std::string& reason);
// The entries of `pack` that hold no picture, `names` listed with commas.
std::string EntriesLeftOutWords(const std::string& pack, const std::string& names, int count);

// Why the levels of the picture cannot be the file the choices ask for.
std::string ArtworkRefusalWords(const ArtworkEncoding& encoding, const ArtworkLevels& levels);
// A mask plane asked for at depth 1.
std::string MaskNeedsTwoBitsWords();

// What the colour rules did to the pixels of the picture written as `name`:
// the note or warning of the pixels made transparent for their colour, the
// greys merged into black at 1 bit, the greys between the levels. Each is
// empty when there is nothing to tell.
std::string NotGreyNoticeWords(const std::string& name, const ArtworkLevels& levels);
std::string MergedGreysWords(const std::string& name, const ArtworkLevels& levels);
std::string OffLevelGreysWords(const std::string& name, const ArtworkLevels& levels);
