// Where converted pictures go and in which format.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

enum OutputMode {
  kOutputBesideSources,  // no -o: each picture next to its file or pack
  kOutputIntoFolder,     // -o FOLDER, made (with its parents) when the first picture is written
  kOutputOneFile,        // -o NAME.png or NAME.bmp, for one picture
};

struct OutputPlan {
  OutputMode mode;
  std::string folder;   // kOutputIntoFolder
  std::string file;     // kOutputOneFile
  OutputFormat format;  // kFormatPng or kFormatBmp
};

// Decides from the options where the output goes; `several` tells whether
// more than one picture (a folder, a pack or several files) is converted.
// A name that ends in .png or .bmp is one output file; any other name is a
// folder. False with a message when the options do not fit together: the
// command line is at fault.
bool PlanOutput(const CliOptions& options, bool several, OutputPlan* plan, std::string* error);

// The folder named with -o for extract: false with a message when it is a
// file. The folder itself is made when the first entry is written.
bool PlanExtractFolder(const CliOptions& options, std::string* error);

// Where one output goes: its folder ("" for the current one), and the name
// of the file or entry it is named for.
struct OutputSource {
  std::string folder;
  std::string name;
};

// The output files for `sources`, in order. Each is named for its source's
// stem ("kamyu.pgd" gives "kamyu.png"); where two would get the same path,
// both keep their extension in it ("kamyu.pgd.png", "kamyu.pid.png"), and
// paths still alike after that are told apart by MakePathsDistinct.
std::vector<std::string> OutputPathsFor(const OutputPlan& plan, const std::vector<OutputSource>& sources);

// Gives the second and later of equal paths a "~2", "~3", ... before the
// extension of their last component ("x.pgd", "x~2.pgd"), never a path that
// is already in the list.
void MakePathsDistinct(std::vector<std::string>* paths);

// How the summary names where the outputs went: "out/", "title.png", or
// "next to their files".
std::string OutputPlace(const OutputPlan& plan);
