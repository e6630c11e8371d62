// Where converted pictures go and in which format.
#pragma once

#include <string>
#include <vector>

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

// The folder named with -o for extract, made when missing. False with a
// message when it is a file (*usageFault set) or cannot be made.
bool PlanExtractFolder(const CliOptions& options, std::string* error, bool* usageFault);

// The output files for the pictures read from `inputs`, in order. Each is
// named for its input's stem ("kamyu.pgd" gives "kamyu.png"); where two
// inputs would get the same name, both keep their extension in it
// ("kamyu.pgd.png", "kamyu.pid.png"), and names still alike after that are
// told apart by MakePathsDistinct.
std::vector<std::string> OutputPathsFor(const OutputPlan& plan, const std::vector<std::string>& inputs);

// Gives the second and later of equal paths a "~2", "~3", ... before the
// extension of their last component ("x.pgd", "x~2.pgd"), never a path that
// is already in the list.
void MakePathsDistinct(std::vector<std::string>* paths);
