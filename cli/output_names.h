// Where converted pictures go and in which format.
#pragma once

#include <string>

#include "cli/cli_options.h"

struct OutputPlan {
  bool intoFolder;     // false: the one picture goes to `file`
  std::string folder;  // empty: each picture next to its source
  std::string file;
  OutputFormat format;  // kFormatPng or kFormatBmp
};

// Decides from the options where the output goes; `several` tells whether
// more than one picture (or a folder) is converted. A folder named with -o
// that does not exist yet is created. False with a message when the options
// do not fit together or the folder cannot be made; *usageFault tells
// whether the command line is at fault.
bool PlanOutput(const CliOptions& options, bool several, OutputPlan* plan, std::string* error,
                bool* usageFault);

// The output file for the picture read from `input`.
std::string OutputPathFor(const OutputPlan& plan, const std::string& input);
