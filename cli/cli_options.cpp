#include "cli/cli_options.h"

#include <string.h>
#include <strings.h>

#include "cli/messages.h"
#include "cli/option_table.h"

namespace {

void SetDefaults(CliOptions* options) {
  options->command = kCommandHelp;
  options->inputs.clear();
  options->outputGiven = false;
  options->output.clear();
  options->format = kFormatFromName;
  options->invertLevels = true;
  options->transparentColor = kDefaultTransparentColor;  // pure green, as in the plug-in
  options->iconSupport = false;
  options->spriteSupport = false;
  options->transparentPng = false;
  options->force = false;
  options->quiet = false;
  options->recursive = false;
  options->encodeKind = kEncodePgd;
  options->kindGiven = false;
  options->encodeDepth = 2;
  options->mask = kMaskAuto;
  options->strict = false;
  options->pad = false;
  options->packMethod = kMethodAuto;
}

// The value 0 to 15 of a hex digit in either case, or -1, which ParseColor takes as a refusal.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "RRGGBB" with blue in the low byte.
bool ParseColor(const std::string& text, uint32_t* color) {
  // Exactly six digits: no leading # and no short form. *color is written only once all of them
  // have been read, so a refused value leaves it as it was.
  if (text.size() != 6) return false;
  uint32_t rgb = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    // Each digit pushes the earlier ones up by four bits: FF8000 ends as 0xFF8000, with red 0xFF,
    // green 0x80 and blue 0.
    rgb = (rgb << 4) | static_cast<uint32_t>(digit);
  }
  *color = rgb;  // RRGGBB read as a number already has red in bits 16-23
  return true;
}

// Which of the row's choices ("auto|on|off") `text` is, counted from 0, or -1.
int ChoiceOf(const OptionRow& row, const std::string& text, bool anyCase) {
  int index = 0;
  // The loop has no condition of its own: it ends at a match or after the last choice, the one
  // with no '|' behind it. For "off" in "auto|on|off", "auto" and "on" are passed over and the
  // result is 2.
  for (const char* choice = row.value;; ++index) {
    const char* end = strchr(choice, '|');
    const size_t length = end != nullptr ? static_cast<size_t>(end - choice) : strlen(choice);
    // Lengths are compared first, so a mere beginning such as "o" or "au" matches nothing. The
    // comparison is bounded by `length` because a choice inside the row's text ends at '|' and not
    // at a zero byte.
    if (text.size() == length &&
        (anyCase ? strncasecmp(text.c_str(), choice, length) : strncmp(text.c_str(), choice, length)) == 0)
      return index;
    if (end == nullptr) return -1;
    choice = end + 1;
  }
}

// The choice's index into *choice; false with the message naming `noun`.
template <typename Choice>
bool TakeChoice(const OptionRow& row, const std::string& value, const char* noun, bool anyCase,
                Choice* choice, std::string* error, int first = 0) {
  // The position in the row's text becomes the enum value, counted from `first`. The order of the
  // words in the option table must therefore match the order of the enum's values; swapping two
  // words there would silently swap their meanings.
  const int index = ChoiceOf(row, value, anyCase);
  if (index < 0) {
    *error = UnknownChoice(noun, value, row.value);
    return false;
  }
  *choice = static_cast<Choice>(first + index);
  return true;
}

bool ApplyOutput(const OptionRow&, const std::string& name, const std::string& value, CliOptions* options,
                 std::string* error) {
  // An empty name can arrive as "--output=" or as an empty argument after -o. When the option is
  // repeated, the last name wins.
  if (value.empty()) {
    *error = OptionNeedsName(name);
    return false;
  }
  options->outputGiven = true;
  options->output = value;
  return true;
}

bool ApplyFormat(const OptionRow& row, const std::string&, const std::string& value, CliOptions* options,
                 std::string* error) {
  // Counting starts at kFormatPng, so "png" gives kFormatPng and "bmp" the value after it;
  // kFormatFromName is left as the default that no word selects. This is the one choice matched in
  // any case, so "PNG" is accepted as well.
  return TakeChoice(row, value, "output format", true, &options->format, error, kFormatPng);
}

bool ApplyTransparent(const OptionRow&, const std::string&, const std::string& value, CliOptions* options,
                      std::string* error) {
  if (ParseColor(value, &options->transparentColor)) return true;
  *error = BadColour(value);
  return false;
}

bool ApplyKind(const OptionRow& row, const std::string&, const std::string& value, CliOptions* options,
               std::string* error) {
  options->kindGiven = true;
  return TakeChoice(row, value, "kind", false, &options->encodeKind, error);
}

bool ApplyDepth(const OptionRow& row, const std::string&, const std::string& value, CliOptions* options,
                std::string* error) {
  const int index = ChoiceOf(row, value, false);
  if (index < 0) {
    *error = DepthNotAChoice(value, row.value);
    return false;
  }
  // The choices are "1|2", so index 0 means depth 1 and index 1 means depth 2. Another depth put
  // into the row's text would break this sum unless it continued the sequence.
  options->encodeDepth = 1 + index;
  return true;
}

bool ApplyMask(const OptionRow& row, const std::string&, const std::string& value, CliOptions* options,
               std::string* error) {
  return TakeChoice(row, value, "mask choice", false, &options->mask, error);
}

bool ApplyMethod(const OptionRow& row, const std::string&, const std::string& value, CliOptions* options,
                 std::string* error) {
  return TakeChoice(row, value, "method", false, &options->packMethod, error);
}

// Also the mark of the help row: ParseCliOptions compares `apply` with this function's address to
// recognise -h and --help, and acts on them before it reaches the step that applies options.
bool ApplyHelp(const OptionRow&, const std::string&, const std::string&, CliOptions* options, std::string*) {
  options->command = kCommandHelp;
  return true;
}

// Command names separated by single spaces, which OptionServes matches as whole words. They must
// be spelt as in kCommandRows.
const char kEveryCommand[] = "info convert extract encode pack";
const char kWriters[] = "convert extract encode pack";

}  // namespace

const OptionRow kOptionRows[] = {
    {"-o", "--output", "OUT", kWriters, kGeneralOptions,
     "where the output goes: a name ending in .png or\n"
     ".bmp (for encode .pgd, .pid or .psp) is the file\n"
     "for one picture; any other name is a folder, made\n"
     "with its parents when the first file is written.\n"
     "By default each picture goes next to its file or\n"
     "pack.",
     ApplyOutput, nullptr, false},
    {"-f", "--format", "png|bmp", "convert", kGeneralOptions,
     "the output format (default: from the name given\n"
     "with -o, otherwise png)",
     ApplyFormat, nullptr, false},
    {"-r", "--recursive", nullptr, "info convert extract", kGeneralOptions,
     "look into the sub-folders of every folder given;\n"
     "the outputs keep the sub-folders under -o",
     nullptr, &CliOptions::recursive, true},
    {nullptr, "--no-invert", nullptr, "convert", kGeneralOptions,
     "keep the device's levels (by default they are\n"
     "inverted, so that 0 shows as white)",
     nullptr, &CliOptions::invertLevels, false},
    {"-t", "--transparent", "RRGGBB", "convert", kGeneralOptions,
     "the colour of transparent pixels (default 00FF00)", ApplyTransparent, nullptr, false},
    {nullptr, "--png-transparency", nullptr, "convert", kGeneralOptions,
     "make the transparent colour really transparent in\n"
     "PNG output",
     nullptr, &CliOptions::transparentPng, true},
    {nullptr, "--icons", nullptr, "convert info", kGeneralOptions, "recognise 256-byte files as PID icons",
     nullptr, &CliOptions::iconSupport, true},
    {nullptr, "--sprites", nullptr, "convert info", kGeneralOptions,
     "recognise files whose size is a multiple of 24\n"
     "bytes as PSP sprites",
     nullptr, &CliOptions::spriteSupport, true},
    {nullptr, "--force", nullptr, kWriters, kGeneralOptions,
     "replace output files that already exist (without\n"
     "it they are skipped)",
     nullptr, &CliOptions::force, true},
    {"-q", "--quiet", nullptr, kWriters, kGeneralOptions, "no progress, notes or summary line", nullptr,
     &CliOptions::quiet, true},
    {"-h", "--help", nullptr, kEveryCommand, kGeneralOptions, "show this help", ApplyHelp, nullptr, false},
    {nullptr, "--version", nullptr, "", kGeneralOptions, "show the version", nullptr, nullptr, false},
    {nullptr, "--kind", "pgd|pid|psp", "encode", kEncodeOptions,
     "PGD picture, PID icon (32 x 32, no transparency)\n"
     "or PSP sprite (8 high); by default the kind a\n"
     "one-file -o ends in, otherwise pgd",
     ApplyKind, nullptr, false},
    {nullptr, "--depth", "1|2", "encode", kEncodeOptions,
     "bits a pixel of a PGD (default 2); 1-bit: white\n"
     "and transparent pixels are background, every\n"
     "other grey foreground",
     ApplyDepth, nullptr, false},
    {nullptr, "--mask", "auto|on|off", "encode", kEncodeOptions,
     "a 2-bit PGD's mask plane: auto (default) when some\n"
     "pixel is transparent; off refuses transparency",
     ApplyMask, nullptr, false},
    {nullptr, "--strict", nullptr, "encode", kEncodeOptions, "refuse greys between the four levels", nullptr,
     &CliOptions::strict, true},
    {nullptr, "--pad", nullptr, "encode", kEncodeOptions,
     "widen a PGD or PSP to a multiple of 8 with\n"
     "transparent (or, without transparency, white)\n"
     "columns instead of refusing it",
     nullptr, &CliOptions::pad, true},
    {nullptr, "--no-invert", nullptr, "encode", kEncodeOptions, "black is level 0 and white level 3", nullptr,
     &CliOptions::invertLevels, false},
    {nullptr, "--method", "auto|store|lzss|zlib", "pack", kPackOptions,
     "how entries are stored; auto (default) takes the\n"
     "smallest for each entry",
     ApplyMethod, nullptr, false},
};
const int kOptionRowCount = sizeof kOptionRows / sizeof kOptionRows[0];

const CommandRow kCommandRows[] = {
    {"info", kCommandInfo, "FILE|FOLDER... [-r] [--icons] [--sprites]",
     "prints a line for each file: its kind, size and depth, and\n"
     "whether it has a mask; for a pack, a line for the pack and one\n"
     "for each entry, with its method, its packed and unpacked sizes,\n"
     "and the picture it holds. Problems go to stderr."},
    {"convert", kCommandConvert, "FILE|FOLDER... [-o OUT] [options]",
     "writes each picture as a palettised PNG (or BMP); a pack stands\n"
     "for the pictures in it. Where two inputs would get the same\n"
     "name, both keep their extension in it (kamyu.pgd.png,\n"
     "kamyu.pid.png); names that are still alike are numbered\n"
     "(kamyu.pgd~2.png). When several inputs go into one folder, the\n"
     "pictures of each pack go into a sub-folder named after the pack."},
    {"extract", kCommandExtract, "PACK|FOLDER... -o FOLDER [-r] [-q] [--force]",
     "writes every entry of the packs into FOLDER exactly as it was\n"
     "packed, each pack's entries in a sub-folder of its own when there\n"
     "are several packs. Characters that could lead outside FOLDER are\n"
     "replaced, and names that are alike are numbered."},
    {"encode", kCommandEncode, "PNG|BMP... [-o OUT] [encode options]",
     "makes a PGD picture (a PID icon, a PSP sprite) of each PNG or BMP\n"
     "file, next to it or into OUT (a name ending in .pgd, .pid or .psp\n"
     "is the file for one picture, of that kind). A grey (red = green =\n"
     "blue) is the nearest of the four levels: white, 170, 85, black\n"
     "(the other way round with --no-invert, as in convert); any other\n"
     "colour, and alpha below half, is transparent. The pixels made\n"
     "transparent for their colour are counted in a note (one colour)\n"
     "or a warning (several), and so are greys between the levels and\n"
     "the greys that a 1-bit picture makes black. convert then encode,\n"
     "with the original's depth and mask, gives the original file back."},
    {"pack", kCommandPack, "FILE...|FOLDER -o OUT.par|OUT.fpk [--method M]",
     "writes the files (a folder: its files, sorted by name) into one\n"
     "FPK or PAR pack, in that order, each named as its file; a name\n"
     "must fit 15 bytes of code page 932 (16 for a stored entry)."},
};
const int kCommandRowCount = sizeof kCommandRows / sizeof kCommandRows[0];

// Gives the first row of that name, which need not be the one that serves the command in hand: for
// --no-invert it is convert's row. Names must match whole; options are not abbreviated.
const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : kOptionRows) {
    // The null test has to come first, since a std::string must not be compared with a null
    // pointer.
    if ((row.shortName != nullptr && name == row.shortName) || name == row.longName) return &row;
  }
  return nullptr;
}

bool OptionServes(const OptionRow& row, const char* command) {
  const size_t length = strlen(command);
  // strstr also finds the name inside a longer word, so each hit must have a space or the start of
  // the list before it and a space or the end behind it. After a hit that fails, the search
  // resumes one character further on. at[-1] is read only when the hit is not at the start of the
  // list.
  for (const char* at = strstr(row.commands, command); at != nullptr; at = strstr(at + 1, command)) {
    const bool starts = at == row.commands || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}

namespace {

// Whether any row of the option `name` serves `command`; the first row's
// commands are the ones a refusal names.
bool AnyRowServes(const std::string& name, const char* command) {
  for (const OptionRow& row : kOptionRows) {
    const bool named = (row.shortName != nullptr && name == row.shortName) || name == row.longName;
    // The search goes on past a row that has the name but not the command: "encode --no-invert"
    // passes over convert's row and succeeds at encode's.
    if (named && OptionServes(row, command)) return true;
  }
  return false;
}

const CommandRow* FindCommand(const std::string& name) {
  for (const CommandRow& row : kCommandRows)
    if (name == row.name) return &row;
  return nullptr;
}

}  // namespace

// argv[0] must be the command itself, so the caller leaves out the program's name. After false,
// *options may be partly filled.
bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error) {
  SetDefaults(options);
  if (argc < 1) {
    *error = NoCommandGiven();
    return false;
  }
  const std::string first = argv[0];
  // Looked up before the command names, so that help and the version can be asked for without a
  // command. Whatever follows them is not looked at.
  const OptionRow* alone = FindOption(first);
  if (first == "help" || (alone != nullptr && alone->apply == ApplyHelp)) {
    options->command = kCommandHelp;
    return true;
  }
  // An empty command list marks an option that stands in place of a command.
  if (alone != nullptr && *alone->commands == '\0') {
    options->command = kCommandVersion;
    return true;
  }
  const CommandRow* command = FindCommand(first);
  if (command == nullptr) {
    *error = UnknownCommand(first);
    return false;
  }
  options->command = command->command;

  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // A lone "-" and an empty argument are too short to be options and count as inputs. After "--"
    // everything is an input, which lets a file name begin with a dash.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options->inputs.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::string value;
    bool valueAttached = false;
    const size_t equals = argument.find('=');
    // Only long options can carry their value after '='. "--depth=1" becomes the name "--depth"
    // and the value "1"; the split is at the first '=', so the value may contain more of them.
    // "-o=x" is not split and matches no row.
    if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      valueAttached = true;
    }
    const OptionRow* row = FindOption(name);
    // Help ends the parsing at once, before the checks for inputs and outputs below, so "pack
    // --help" succeeds without any files. A fault in an earlier argument is still reported first.
    if (row != nullptr && row->apply == ApplyHelp && !valueAttached) {
      options->command = kCommandHelp;
      return true;
    }
    // An option taken only instead of a command is unknown after one.
    if (row != nullptr && *row->commands == '\0') row = nullptr;
    if (row != nullptr && row->value != nullptr) {
      if (!valueAttached) {
        if (i + 1 >= argc) {
          *error = OptionNeedsValue(name);
          return false;
        }
        // The next argument is taken as the value even if it begins with a dash, and the increment
        // keeps it from being read again as an input or an option.
        value = argv[++i];
      }
    } else if (valueAttached) {
      *error = OptionTakesNoValue(name);
      return false;
    }
    if (row == nullptr) {
      *error = UnknownOption(name);
      return false;
    }
    if (!AnyRowServes(name, command->name)) {
      *error = OptionOnlyFor(name, row->commands);
      return false;
    }
    // `row` is the first row of that name and may belong to another command, so the table is
    // walked again for the one that serves this command. AnyRowServes has just shown that there is
    // one, and the break keeps a second from being applied.
    for (const OptionRow& each : kOptionRows) {
      const bool named = (each.shortName != nullptr && name == each.shortName) || name == each.longName;
      if (named && OptionServes(each, command->name)) {
        if (each.flag != nullptr) {
          // `flag` is a pointer to a bool member of CliOptions. The value comes from the row
          // because --no-invert has to clear invertLevels, where --force sets its field.
          options->*each.flag = each.flagValue;
        } else if (!each.apply(each, name, value, options, error)) {
          return false;
        }
        break;
      }
    }
  }

  // These checks wait until every argument is read, since -o may come after the inputs.
  if (options->inputs.empty()) {
    *error = NoFilesGiven();
    return false;
  }
  if (options->command == kCommandExtract && !options->outputGiven) {
    *error = ExtractNeedsOutput();
    return false;
  }
  if (options->command == kCommandPack && !options->outputGiven) {
    *error = PackNeedsOutput();
    return false;
  }
  // Catches only an explicit "-f bmp". When the format is to come from the output's name, it is
  // still kFormatFromName here.
  if (options->transparentPng && options->format == kFormatBmp) {
    *error = TransparencyNeedsPng();
    return false;
  }
  return true;
}

// Carries over just these three choices; invertLevels and transparentPng are not among them, so
// code that needs those has to take them from the CliOptions.
PictureSettings PictureSettingsOf(const CliOptions& options) {
  PictureSettings settings;
  settings.transparentColor = options.transparentColor;
  settings.iconSupport = options.iconSupport;
  settings.spriteSupport = options.spriteSupport;
  return settings;
}
