#include "cli/cli_options.h"

#include <string.h>

namespace {

void SetDefaults(CliOptions* options) {
  options->command = kCommandHelp;
  options->inputs.clear();
  options->outputGiven = false;
  options->output.clear();
  options->format = kFormatFromName;
  options->invertLevels = true;
  options->transparentColor = 0x0000FF00u;  // pure green, as in the plug-in
  options->iconSupport = false;
  options->spriteSupport = false;
  options->transparentPng = false;
  options->force = false;
  options->quiet = false;
  options->recursive = false;
  options->encodeKind = kEncodePgd;
  options->encodeDepth = 2;
  options->mask = kMaskAuto;
  options->strict = false;
  options->pad = false;
  options->packMethod = kMethodAuto;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "RRGGBB" with blue in the low byte.
bool ParseColor(const std::string& text, uint32_t* color) {
  if (text.size() != 6) return false;
  uint32_t rgb = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    rgb = (rgb << 4) | static_cast<uint32_t>(digit);
  }
  *color = rgb;  // RRGGBB read as a number already has red in bits 16-23
  return true;
}

bool ParseFormat(const std::string& text, OutputFormat* format) {
  if (strcasecmp(text.c_str(), "png") == 0) {
    *format = kFormatPng;
    return true;
  }
  if (strcasecmp(text.c_str(), "bmp") == 0) {
    *format = kFormatBmp;
    return true;
  }
  return false;
}

bool OptionTakesValue(const std::string& name) {
  return name == "-o" || name == "--output" || name == "-f" || name == "--format" || name == "-t" ||
         name == "--transparent" || name == "--kind" || name == "--depth" || name == "--mask" ||
         name == "--method";
}

bool IsKnownOption(const std::string& name) {
  return OptionTakesValue(name) || name == "--no-invert" || name == "--icons" || name == "--sprites" ||
         name == "--png-transparency" || name == "--force" || name == "-q" || name == "--quiet" ||
         name == "-r" || name == "--recursive" || name == "--strict" || name == "--pad";
}

bool IsEncodeOption(const std::string& name) {
  return name == "--kind" || name == "--depth" || name == "--mask" || name == "--strict" || name == "--pad";
}

// encode's and pack's option values.
bool ParseEncodeOption(const std::string& name, const std::string& value, CliOptions* options,
                       std::string* error) {
  if (name == "--kind") {
    if (value == "pgd") {
      options->encodeKind = kEncodePgd;
    } else if (value == "pid") {
      options->encodeKind = kEncodePid;
    } else if (value == "psp") {
      options->encodeKind = kEncodePsp;
    } else {
      *error = "unknown kind '" + value + "' (use pgd, pid or psp)";
      return false;
    }
  } else if (name == "--depth") {
    if (value != "1" && value != "2") {
      *error = "the depth must be 1 or 2, not '" + value + "'";
      return false;
    }
    options->encodeDepth = value == "1" ? 1 : 2;
  } else if (name == "--mask") {
    if (value == "auto") {
      options->mask = kMaskAuto;
    } else if (value == "on") {
      options->mask = kMaskOn;
    } else if (value == "off") {
      options->mask = kMaskOff;
    } else {
      *error = "unknown mask choice '" + value + "' (use auto, on or off)";
      return false;
    }
  } else if (name == "--method") {
    if (value == "auto") {
      options->packMethod = kMethodAuto;
    } else if (value == "store") {
      options->packMethod = kMethodStore;
    } else if (value == "lzss") {
      options->packMethod = kMethodLzss;
    } else if (value == "zlib") {
      options->packMethod = kMethodZlib;
    } else {
      *error = "unknown method '" + value + "' (use auto, store, lzss or zlib)";
      return false;
    }
  } else if (name == "--strict") {
    options->strict = true;
  } else if (name == "--pad") {
    options->pad = true;
  }
  return true;
}

// Every option serves convert; a few serve the other commands too. Null when
// the option serves `command`, else the commands it is for.
const char* CommandsOfOption(const std::string& name, CliCommand command) {
  if (IsEncodeOption(name)) return command == kCommandEncode ? nullptr : "encode";
  if (name == "--method") return command == kCommandPack ? nullptr : "pack";
  if (name == "--no-invert" && command == kCommandEncode) return nullptr;
  if ((name == "-o" || name == "--output" || name == "--force" || name == "-q" || name == "--quiet") &&
      (command == kCommandEncode || command == kCommandPack))
    return nullptr;
  if (command == kCommandConvert) return nullptr;
  if (name == "--icons" || name == "--sprites") return command == kCommandInfo ? nullptr : "convert and info";
  if (name == "-o" || name == "--output" || name == "--force" || name == "-q" || name == "--quiet")
    return command == kCommandExtract ? nullptr : "convert, extract, encode and pack";
  if (name == "-r" || name == "--recursive")
    return command == kCommandInfo || command == kCommandExtract ? nullptr : "info, convert and extract";
  return "convert";
}

// Applies one option (with its value when it takes one).
bool ApplyOption(const std::string& name, const std::string& value, CliOptions* options, std::string* error) {
  if (!IsKnownOption(name)) {
    *error = "unknown option '" + name + "'";
    return false;
  }
  if (const char* commands = CommandsOfOption(name, options->command)) {
    *error = "option '" + name + "' is for " + commands + " only";
    return false;
  }
  if (IsEncodeOption(name) || name == "--method") return ParseEncodeOption(name, value, options, error);
  if (name == "-o" || name == "--output") {
    if (value.empty()) {
      *error = "option '" + name + "' needs a file or folder name";
      return false;
    }
    options->outputGiven = true;
    options->output = value;
  } else if (name == "-f" || name == "--format") {
    if (!ParseFormat(value, &options->format)) {
      *error = "unknown output format '" + value + "' (use png or bmp)";
      return false;
    }
  } else if (name == "-t" || name == "--transparent") {
    if (!ParseColor(value, &options->transparentColor)) {
      *error = "the transparent colour must be six hex digits RRGGBB, not '" + value + "'";
      return false;
    }
  } else if (name == "--no-invert") {
    options->invertLevels = false;
  } else if (name == "--icons") {
    options->iconSupport = true;
  } else if (name == "--sprites") {
    options->spriteSupport = true;
  } else if (name == "--png-transparency") {
    options->transparentPng = true;
  } else if (name == "--force") {
    options->force = true;
  } else if (name == "-q" || name == "--quiet") {
    options->quiet = true;
  } else if (name == "-r" || name == "--recursive") {
    options->recursive = true;
  } else {
    *error = "unknown option '" + name + "'";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error) {
  SetDefaults(options);
  if (argc < 1) {
    *error = "no command given";
    return false;
  }
  const std::string command = argv[0];
  if (command == "-h" || command == "--help" || command == "help") {
    options->command = kCommandHelp;
    return true;
  }
  if (command == "--version") {
    options->command = kCommandVersion;
    return true;
  }
  if (command == "info") {
    options->command = kCommandInfo;
  } else if (command == "convert") {
    options->command = kCommandConvert;
  } else if (command == "extract") {
    options->command = kCommandExtract;
  } else if (command == "encode") {
    options->command = kCommandEncode;
  } else if (command == "pack") {
    options->command = kCommandPack;
  } else {
    *error = "unknown command '" + command + "'";
    return false;
  }

  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options->inputs.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      options->command = kCommandHelp;
      return true;
    }
    std::string name = argument;
    std::string value;
    bool valueAttached = false;
    const size_t equals = argument.find('=');
    if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      valueAttached = true;
    }
    if (OptionTakesValue(name)) {
      if (!valueAttached) {
        if (i + 1 >= argc) {
          *error = "option '" + name + "' needs a value";
          return false;
        }
        value = argv[++i];
      }
    } else if (valueAttached) {
      *error = "option '" + name + "' takes no value";
      return false;
    }
    if (!ApplyOption(name, value, options, error)) return false;
  }

  if (options->inputs.empty()) {
    *error = "no files given";
    return false;
  }
  if (options->command == kCommandExtract && !options->outputGiven) {
    *error = "extract needs -o FOLDER, the folder the entries are written to";
    return false;
  }
  if (options->command == kCommandPack && !options->outputGiven) {
    *error = "pack needs -o OUT.par or -o OUT.fpk, the pack to write";
    return false;
  }
  if (options->transparentPng && options->format == kFormatBmp) {
    *error = "--png-transparency applies to PNG output only";
    return false;
  }
  return true;
}

PictureSettings PictureSettingsOf(const CliOptions& options) {
  PictureSettings settings;
  settings.transparentColor = options.transparentColor;
  settings.iconSupport = options.iconSupport;
  settings.spriteSupport = options.spriteSupport;
  return settings;
}
