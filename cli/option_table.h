// The converter's commands and options, each written once: the command line
// is parsed from these tables, and `dravello --help` and the man page's
// synopsis and option lists are made from them.
#pragma once

#include <string>

#include "cli/cli_options.h"

// Where --help lists an option, under "Options:", "Encode options:" or
// "Pack options:" (and the man page under OPTIONS, ENCODE OPTIONS, PACK
// OPTIONS).
enum OptionSection { kGeneralOptions, kEncodeOptions, kPackOptions };
const int kOptionSections = 3;

struct OptionRow;

// Takes the option's value (empty for a switch) into *options; false with
// the message for the user in *error. `name` is the option as typed.
typedef bool (*ApplyOption)(const OptionRow& row, const std::string& name, const std::string& value,
                            CliOptions* options, std::string* error);

struct OptionRow {
  const char* shortName;  // "-o", or null
  const char* longName;   // "--output"
  const char* value;      // what follows it ("OUT", "png|bmp": the choices), or null for a switch
  // The commands it serves, in the order a refusal names them ("convert
  // extract encode pack"); empty for one taken only instead of a command.
  const char* commands;
  OptionSection section;
  const char* help;        // --help's words for it, a '\n' where the lines break
  ApplyOption apply;       // an option with a value, and --help
  bool CliOptions::*flag;  // a switch: the flag it sets, to `flagValue`
  bool flagValue;
};

// Every option in the order --help lists them. An option may stand in two
// sections, with the words of each (--no-invert for convert and for encode).
extern const OptionRow kOptionRows[];
extern const int kOptionRowCount;

struct CommandRow {
  const char* name;
  CliCommand command;
  const char* synopsis;  // what follows "dravello NAME" in the usage lines
  const char* help;      // --help's words for it, a '\n' where the lines break
};

extern const CommandRow kCommandRows[];
extern const int kCommandRowCount;

// The first row of the option typed as `name` ("-o", "--output"), or null.
const OptionRow* FindOption(const std::string& name);

// Whether `row` serves the command called `command`.
bool OptionServes(const OptionRow& row, const char* command);
