/*
 * Makes the sentences the plug-in shows, translated through gettext with the English text as the
 * key. BindPlugInWords must run first so that lookups find the catalogue; a text without a
 * translation comes back in English. Most functions turn a result code or counted pixels into one
 * finished string, built by Format from a translated pattern. The notice functions return an empty
 * string when there is nothing to tell, which FinishExport relies on to skip them.
 */
#include "desktop/gimp/plug_in_words.h"

#include <libintl.h>
#include <stdarg.h>
#include <stdio.h>

#include "packs/pack_reader.h"

// gettext looks for a catalogue file of this name, so the installed .mo files must match it.
const char* const kTextDomain = "dravello";

// Without the codeset gettext would convert translations to the character set of the locale, while
// entry names are put into the same sentences as UTF-8.
void BindPlugInWords(const char* folder) {
  bindtextdomain(kTextDomain, folder);
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

// The pointer belongs to gettext, or is `text` itself when there is no translation; it must not be
// freed or changed.
const char* Translated(const char* text) { return dgettext(kTextDomain, text); }

namespace {

// Translations of the messages; the English is what the converter says.
#define _(text) dgettext(kTextDomain, text)
// The count only selects the plural form, by the rules of the catalogue's language; the number
// shown must be passed to Format separately.
#define P_(one, many, count) dngettext(kTextDomain, one, many, static_cast<unsigned long>(count))

// The attribute lets the compiler check arguments against the pattern. It stands on a separate
// declaration because GCC does not take it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tries a fixed buffer first and formats again only when the text is longer. vsnprintf returns the
// length without the null, so 511 characters still fit in 512 bytes and 512 do not. A formatting
// error gives an empty string.
std::string Format(const char* format, ...) {
  char small[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  if (length < 0) return std::string();
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, static_cast<size_t>(length));
  // One character more than the text, for the null that vsnprintf writes; the resize below takes
  // it off again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  // The first pass used the argument list up, so it has to be started anew.
  va_start(arguments, format);
  vsnprintf(&text[0], text.size(), format, arguments);
  va_end(arguments);
  text.resize(static_cast<size_t>(length));
  return text;
}

// "1,200", as the converter writes counts.
std::string CountText(uint64_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so that a comma put in does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The mask drops whatever lies above the 24 colour bits, so there are always six digits: 0xFF00
// gives #00ff00.
std::string ColourText(uint32_t colour) { return Format("#%06x", static_cast<unsigned>(colour & 0xFFFFFFu)); }

std::string BeyondLargestSide(int width, int height) {
  return Format(_("the picture is %d x %d pixels, beyond the %d a side that the handheld's formats hold"),
                width, height, kLargestDimension);
}

}  // namespace

// Any result not listed counts as not being a picture, among them kPictureNotRecognised, which
// OpenPicture passes for a file that is too large.
std::string PictureFailureWords(int pictureResult) {
  switch (pictureResult) {
    case kPictureStopped:
      return _("conversion stopped");
    case kPictureBadRows:
      return _("cannot be converted");
    default:
      return _("not a P/ECE picture");
  }
}

std::string PictureDataMissingWords(const PictureDescription& picture, uint64_t inputSize) {
  // A file can end before its pixel data starts, and the unsigned subtraction would then wrap to a
  // huge number. With data from byte 32, a file of 100 bytes holds 68 and one of 20 holds 0.
  const uint64_t present = inputSize > picture.dataOffset ? inputSize - picture.dataOffset : 0;
  return Format(
      _("damaged picture: its header declares %d x %d pixels, %s bytes of data, of which the file holds %s"),
      picture.width, picture.height, CountText(picture.dataSize).c_str(), CountText(present).c_str());
}

std::string CannotReadWords(const char* words) { return Format(_("cannot be read: %s"), words); }

// The words are copied into the result, so a later strerror call may reuse its buffer.
std::string CannotWriteWords(const char* path, const char* words) {
  return Format(_("cannot write %s: %s"), path, words);
}

std::string OutOfMemoryWords() { return _("too large: out of memory"); }

std::string PackFailureWords(int packResult) {
  switch (packResult) {
    case kPackNotAPack:
      return _("not a pack");
    case kPackBroken:
      return _("broken pack: its entry table does not fit the file");
    case kPackOutOfMemory:
      return OutOfMemoryWords();
    default:
      return _("cannot be read");
  }
}

// Separate from PackFailureWords because the same code means something else here: kPackBroken is
// damage to one entry's data, not to the entry table.
std::string EntryFailureWords(int packResult) {
  switch (packResult) {
    case kPackUnknownMethod:
      return _("packed with a method this program does not know");
    case kPackBroken:
      return _("broken data in the pack");
    case kPackOutOfMemory:
      return OutOfMemoryWords();
    default:
      return _("cannot be read from the pack");
  }
}

std::string HoldsNoPicturesWords() { return _("holds no P/ECE pictures"); }

// `reason` is a finished, translated sentence, placed after the names as in "a.fpk/b.pgd: broken
// data in the pack".
std::string EntryProblemWords(const std::string& pack, const std::string& entry, const std::string& reason) {
  return Format(_("%s/%s: %s"), pack.c_str(), entry.c_str(), reason.c_str());
}

// `names` comes already joined with commas; `count` both selects the plural form and is printed.
std::string EntriesLeftOutWords(const std::string& pack, const std::string& names, int count) {
  return Format(P_("%s: %d entry holds no picture and is left out: %s",
                   "%s: %d entries hold no picture and are left out: %s", count),
                pack.c_str(), count, names.c_str());
}

std::string ArtworkRefusalWords(const ArtworkEncoding& encoding, const ArtworkLevels& levels) {
  const PixelPosition where = encoding.where;
  const PictureShape& shape = encoding.shape;
  // Refusals over transparency or greys are told here; with any other result the reason lies in
  // encodeResult, which the second switch reads.
  switch (encoding.result) {
    case kArtworkTransparencyRefused:
      return shape.kind == Icon ? Format(_("pixel (%d, %d) is transparent (a colour that is not grey, or "
                                           "alpha below half), and a "
                                           "PID icon has no transparency"),
                                         where.x, where.y)
                                : Format(_("pixel (%d, %d) is transparent (a colour that is not grey, or "
                                           "alpha below half), and "
                                           "--mask off leaves no mask plane"),
                                         where.x, where.y);
    // The number of pixels comes from the levels, the position from the encoding.
    case kArtworkGreysRefused:
      return Format(_("%s pixels are greys between the four levels (the first at (%d, %d)); without --strict "
                      "each is taken to the nearest level"),
                    CountText(levels.offLevelGreys).c_str(), where.x, where.y);
    default:
      break;
  }
  switch (encoding.encodeResult) {
    case kEncodeWidthNotMultiple:
      return Format(_("the width %d is not a multiple of 8 (--pad widens it)"), shape.width);
    case kEncodeWrongIconSize:
      return Format(_("a PID icon is 32 x 32 pixels, this picture is %d x %d"), shape.width, shape.height);
    case kEncodeWrongSpriteHeight:
      return Format(_("a PSP sprite is 8 pixels high, this picture is %d"), shape.height);
    case kEncodeTooLarge:
      return BeyondLargestSide(shape.width, shape.height);
    case kEncodeTransparentPixel:
      return Format(_("pixel (%d, %d) is transparent"), where.x, where.y);
    // A code without words of its own is shown as a number, so that the user can still report it.
    default:
      return Format(_("cannot be encoded (error %d)"), encoding.encodeResult);
  }
}

std::string MaskNeedsTwoBitsWords() { return _("--mask on needs --depth 2: a 1-bit PGD has no mask plane"); }

// One colour gives a note, several give a warning that lists each, and more than kFewColours a
// warning without a list. Singular or plural follows the number of pixels, not of colours.
std::string NotGreyNoticeWords(const std::string& name, const ArtworkLevels& levels) {
  const int colours = levels.notGreyColourCount;
  const uint64_t pixels = levels.notGreyPixels;
  const std::string count = CountText(pixels);
  if (pixels == 0) return std::string();
  if (colours == 1)
    return Format(P_("%s: note: %s pixel of %s made transparent (not grey)",
                     "%s: note: %s pixels of %s made transparent (not grey)", pixels),
                  name.c_str(), count.c_str(), ColourText(levels.notGreyColours[0]).c_str());
  // Must stay before the loop, which thereby reads no more than kFewColours entries of the colour
  // arrays.
  if (colours > kFewColours)
    return Format(P_("%s: warning: %s pixel of more than %d colours made transparent (not grey)",
                     "%s: warning: %s pixels of more than %d colours made transparent (not grey)", pixels),
                  name.c_str(), count.c_str(), kFewColours);
  std::string each;
  // Builds a list such as "12 of #ff0000, 3 of #00ff00"; the separator is translated too, as
  // languages differ in it.
  for (int i = 0; i < colours; ++i) {
    if (i > 0) each += _(", ");
    each += Format(_("%s of %s"), CountText(levels.notGreyColourPixels[i]).c_str(),
                   ColourText(levels.notGreyColours[i]).c_str());
  }
  return Format(P_("%s: warning: %s pixel of %d colours made transparent (not grey): %s",
                   "%s: warning: %s pixels of %d colours made transparent (not grey): %s", pixels),
                name.c_str(), count.c_str(), colours, each.c_str());
}

std::string MergedGreysWords(const std::string& name, const ArtworkLevels& levels) {
  if (levels.mergedGreys == 0) return std::string();
  return Format(P_("%s: warning: %s pixel of light and dark grey made black (a 1-bit PGD has only white and "
                   "black; --depth 2 keeps four levels)",
                   "%s: warning: %s pixels of light and dark grey made black (a 1-bit PGD has only white and "
                   "black; --depth 2 keeps four levels)",
                   levels.mergedGreys),
                name.c_str(), CountText(levels.mergedGreys).c_str());
}

// Tells of the same greys as the refusal under --strict, but for an export that went through, so
// the position comes from the levels instead of the encoding.
std::string OffLevelGreysWords(const std::string& name, const ArtworkLevels& levels) {
  if (levels.offLevelGreys == 0) return std::string();
  return Format(
      _("%s: warning: %s pixels are greys between the four levels (the first at (%d, %d)), each taken "
        "to the nearest"),
      name.c_str(), CountText(levels.offLevelGreys).c_str(), levels.firstOffLevel.x, levels.firstOffLevel.y);
}
