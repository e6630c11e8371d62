// Where the outputs of convert, encode and extract go, and the names they
// get: one plan from the options, then the path of every output.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

enum OutputMode {
  kOutputBesideSources,  // no -o: each output next to its file or pack
  kOutputIntoFolder,     // -o FOLDER, made (with its parents) when the first output is written
  kOutputOneFile,        // -o NAME ending in the output's extension, for one output
};

struct OutputPlan {
  OutputMode mode;
  std::string folder;     // kOutputIntoFolder
  std::string file;       // kOutputOneFile
  OutputFormat format;    // convert: kFormatPng or kFormatBmp
  EncodeKind kind;        // encode: --kind's, or the one file's as its name ends
  std::string extension;  // every output's ending (".png", ".pgd"); empty: names kept as they are (extract)
  // Where two outputs would get the same path, both keep their source's
  // extension in it ("kamyu.pgd.png", "kamyu.pid.png"): convert's names.
  bool sourceExtensionOnClash;
};

// Decides from the options where the outputs of options.command go;
// `several` tells whether more than one output may be made (a folder, a
// pack or several files). For convert a name that ends in .png or .bmp is
// one output file, for encode a name that ends in .pgd, .pid or .psp (in
// any letter case), whose ending tells the kind when --kind does not; any
// other name is a folder, and extract's -o is always one. False with a
// message when the options do not fit together (an ending against --format
// or --kind): the command line is at fault.
bool PlanOutput(const CliOptions& options, bool several, OutputPlan* plan, std::string* error);

// The folder the outputs of the input at `path` go into: next to it, or
// under the -o folder in the sub-folder `relativeFolder` it has under the
// folder named; when `ownFolder` is not empty, in a sub-folder of that name
// (a pack's among several inputs).
std::string OutputFolderFor(const OutputPlan& plan, const std::string& path,
                            const std::string& relativeFolder, const std::string& ownFolder);

// Where one output goes: its folder ("" for the current one), and the name
// of the file or entry it is named for.
struct OutputSource {
  std::string folder;
  std::string name;
};

// The output files for `sources`, in order. Each is named for its source's
// stem with the plan's extension ("kamyu.pgd" gives "kamyu.png"), or keeps
// its name when the plan has none; clashes are settled as the plan says,
// and paths still alike are told apart by "~2", "~3", ... before the
// extension of their last component ("x.pgd", "x~2.pgd"), never a path that
// is already in the list.
std::vector<std::string> OutputPathsFor(const OutputPlan& plan, const std::vector<OutputSource>& sources);

// How the summary names where the outputs went: "out/", "title.png", or
// "next to their files".
std::string OutputPlace(const OutputPlan& plan);
