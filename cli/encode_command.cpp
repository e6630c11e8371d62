#include "cli/encode_command.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/artwork_levels.h"
#include "cli/artwork_reader.h"
#include "cli/input_files.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/progress_bar.h"
#include "cli/whole_file.h"
#include "formats/picture_encoder.h"

namespace {

// Artwork files larger than this are no picture a PGD header can describe.
const uint64_t kLargestArtworkFile = uint64_t(1) << 32;

const char* ExtensionOf(EncodeKind kind) {
  return kind == kEncodePid ? ".pid" : kind == kEncodePsp ? ".psp" : ".pgd";
}

const char* KindWords(EncodeKind kind) {
  return kind == kEncodePid ? "a PID icon" : kind == kEncodePsp ? "a PSP sprite" : "a PGD picture";
}

std::string At(PixelPosition p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The options that cannot go together, before any file is read.
bool CheckChoices(const CliOptions& options, std::string* error) {
  if (options.encodeKind == kEncodePgd) {
    if (options.encodeDepth == 1 && options.mask == kMaskOn) {
      *error = "--mask on needs --depth 2: a 1-bit PGD has no mask plane";
      return false;
    }
    return true;
  }
  if (options.encodeDepth != 2) {
    *error = std::string("--depth 1 is for PGD pictures: ") + KindWords(options.encodeKind) +
             " has 2 bits a pixel";
    return false;
  }
  if (options.mask != kMaskAuto) {
    *error = options.encodeKind == kEncodePid
                 ? "--mask is for PGD pictures: a PID icon has no transparency"
                 : "--mask is for PGD pictures: a PSP sprite always has transparency";
    return false;
  }
  return true;
}

// The encoder's refusals in the user's words.
std::string EncodeFault(int result, const PictureShape& shape, PixelPosition where) {
  switch (result) {
    case kEncodeWidthNotMultiple:
      return "the width " + std::to_string(shape.width) + " is not a multiple of 8 (--pad widens it)";
    case kEncodeWrongIconSize:
      return "a PID icon is 32 x 32 pixels, this picture is " + Size(shape.width, shape.height);
    case kEncodeWrongSpriteHeight:
      return "a PSP sprite is 8 pixels high, this picture is " + std::to_string(shape.height);
    case kEncodeTooLarge:
      return "the picture is " + Size(shape.width, shape.height) +
             " pixels, beyond the 32767 a side that the handheld's formats hold";
    case kEncodeTransparentPixel:
      return "pixel " + At(where) + " is transparent";
    default:
      return "cannot be encoded (error " + std::to_string(result) + ")";
  }
}

bool EncodeOne(const std::string& input, const std::string& output, const CliOptions& options,
               std::string* reason) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(input, kLargestArtworkFile, &file, reason)) return false;
  Artwork artwork;
  if (!ReadArtwork(file.data(), file.size(), &artwork, reason)) return false;
  file.clear();

  const bool oneBit = options.encodeKind == kEncodePgd && options.encodeDepth == 1;
  ArtworkLevels levels = LevelsOfArtwork(artwork, LevelRules{options.invertLevels, oneBit});
  artwork.rgba.clear();

  PictureShape shape;
  shape.kind = options.encodeKind == kEncodePid ? Icon : options.encodeKind == kEncodePsp ? Sprite : Pgd;
  shape.depth = shape.kind == Pgd ? options.encodeDepth : 2;
  shape.masked = shape.kind == Pgd && shape.depth == 2 &&
                 (options.mask == kMaskOn || (options.mask == kMaskAuto && levels.transparentPixels > 0));
  shape.width = levels.width;
  shape.height = levels.height;

  if (levels.transparentPixels > 0 && shape.kind == Icon) {
    *reason =
        "pixel " + At(levels.firstTransparent) +
        " is transparent (a colour that is no grey, or alpha below half), and a PID icon has no transparency";
    return false;
  }
  if (levels.transparentPixels > 0 && shape.kind == Pgd && shape.depth == 2 && !shape.masked) {
    *reason = "pixel " + At(levels.firstTransparent) +
              " is transparent (a colour that is no grey, or alpha below half), and --mask off leaves no "
              "mask plane";
    return false;
  }
  if (options.pad && shape.kind != Icon && shape.width % 8 != 0 && shape.width <= kLargestArtworkSide) {
    // Transparent columns where the picture has transparency, else white.
    const uint8_t white = options.invertLevels ? 0 : 3;
    const uint8_t fill = ShapeHoldsTransparency(shape) ? kLevelTransparent : white;
    PadLevels(&levels, (shape.width + 7) / 8 * 8, fill);
    shape.width = levels.width;
  }
  uint64_t size = 0;
  int result = EncodedPictureSize(shape, &size);
  if (result != kEncodeOk) {
    *reason = EncodeFault(result, shape, PixelPosition{0, 0});
    return false;
  }
  if (levels.offLevelGreys > 0 && options.strict) {
    *reason = std::to_string(levels.offLevelGreys) +
              " pixels are greys between the four levels (the first at " + At(levels.firstOffLevel) +
              "); without --strict each is taken to the nearest level";
    return false;
  }
  std::vector<uint8_t> encoded(size);
  PixelPosition where = {0, 0};
  result = EncodePicture(shape, PictureLevels{levels.levels.data(), static_cast<uint64_t>(levels.width)},
                         encoded.data(), encoded.size(), &where);
  if (result != kEncodeOk) {
    *reason = EncodeFault(result, shape, where);
    return false;
  }
  const OutputPiece piece = {encoded.data(), encoded.size()};
  if (!WriteOutputFile(output, &piece, 1, options.force, reason)) return false;
  if (levels.offLevelGreys > 0) {
    ClearProgress();
    fprintf(stderr,
            "dravello: %s: warning: %llu pixels are greys between the four levels (the first at %s), each "
            "taken to the nearest\n",
            input.c_str(), static_cast<unsigned long long>(levels.offLevelGreys),
            At(levels.firstOffLevel).c_str());
  }
  return true;
}

std::string WithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return path;
  return path.substr(0, dot);
}

// Where each input's picture goes: beside it, into the -o folder, or to the
// -o file for a single input.
bool OutputPaths(const CliOptions& options, std::vector<std::string>* outputs, std::string* error) {
  const std::string extension = ExtensionOf(options.encodeKind);
  const bool intoFolder = options.outputGiven && (options.inputs.size() > 1 || IsFolder(options.output) ||
                                                  options.output.back() == '/');
  if (intoFolder && !IsFolder(options.output) && mkdir(options.output.c_str(), 0777) != 0) {
    *error = "cannot make the folder " + options.output + ": " + strerror(errno);
    return false;
  }
  for (const std::string& input : options.inputs) {
    if (!options.outputGiven) {
      outputs->push_back(WithoutExtension(input) + extension);
    } else if (intoFolder) {
      outputs->push_back(JoinPath(options.output, WithoutExtension(BaseName(input)) + extension));
    } else {
      outputs->push_back(options.output);
    }
  }
  MakePathsDistinct(outputs);
  return true;
}

}  // namespace

int RunEncode(const CliOptions& options) {
  std::string error;
  std::vector<std::string> outputs;
  if (!CheckChoices(options, &error) || !OutputPaths(options, &outputs, &error)) {
    fprintf(stderr, "dravello: %s\n", error.c_str());
    return kExitSomeFailed;
  }
  int failed = 0;
  for (size_t i = 0; i < options.inputs.size(); ++i) {
    std::string reason;
    if (EncodeOne(options.inputs[i], outputs[i], options, &reason)) continue;
    ReportFailure(options.inputs[i], reason);
    ++failed;
  }
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
