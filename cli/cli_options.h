// What the user asked for on the command line.
#pragma once

#include <string>
#include <vector>

#include "artwork/artwork_encoder.h"
#include "formats/picture_decoder.h"

enum CliCommand {
  kCommandInfo,
  kCommandConvert,
  kCommandExtract,
  kCommandHelp,
  kCommandVersion,
  kCommandEncode,
  kCommandPack
};
enum OutputFormat { kFormatFromName, kFormatPng, kFormatBmp };
// What encode makes, and how pack stores its entries.
enum EncodeKind { kEncodePgd, kEncodePid, kEncodePsp };
enum PackMethodChoice { kMethodAuto, kMethodStore, kMethodLzss, kMethodZlib };

// Exit statuses of the program.
const int kExitSuccess = 0;
const int kExitSomeFailed = 1;  // at least one file could not be done
const int kExitUsage = 2;       // the command line itself is wrong

struct CliOptions {
  CliCommand command;
  std::vector<std::string> inputs;  // files and folders, in the order given
  bool outputGiven;
  std::string output;  // -o: a file for one picture, a folder for many or for extract
  OutputFormat format;
  bool invertLevels;
  uint32_t transparentColor;  // blue in the low byte, as the plug-in keeps it
  bool iconSupport;
  bool spriteSupport;
  bool transparentPng;  // palette entry 4 marked transparent in PNG output
  bool force;           // replace files that already exist
  bool quiet;           // no summary line at the end
  bool recursive;       // folders stand for their sub-folders' files too
  // encode
  EncodeKind encodeKind;
  bool kindGiven;   // --kind was given; else a one-file -o's ending tells the kind
  int encodeDepth;  // 1 or 2
  MaskChoice mask;
  bool strict;  // refuse greys between the four levels instead of warning
  bool pad;     // widen to a multiple of 8 instead of refusing
  // pack
  PackMethodChoice packMethod;
};

// Fills *options from the arguments after the program name. Returns false with
// a message for the user in *error when the command line is wrong.
bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error);

// What recognition looks for, as the options say.
PictureSettings PictureSettingsOf(const CliOptions& options);
