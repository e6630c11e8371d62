#include "cli/output_names.h"

#include <string.h>
#include <strings.h>

#include <map>
#include <set>

#include "cli/file_system.h"
#include "cli/input_files.h"

namespace {

const char* Extension(OutputFormat format) { return format == kFormatBmp ? ".bmp" : ".png"; }

// The format a file name's extension asks for, or kFormatFromName for none.
OutputFormat FormatOfName(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = LastPathSeparator(name);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kFormatFromName;
  const char* extension = name.c_str() + dot;
  if (strcasecmp(extension, ".png") == 0) return kFormatPng;
  if (strcasecmp(extension, ".bmp") == 0) return kFormatBmp;
  return kFormatFromName;
}

bool EnsureFolder(const std::string& folder, std::string* error) {
  std::string message;
  if (MakeFolders(folder, &message) == kFileOk) return true;
  *error = folder + ": cannot create the folder: " + message;
  return false;
}

}  // namespace

bool PlanOutput(const CliOptions& options, bool several, OutputPlan* plan, std::string* error,
                bool* usageFault) {
  plan->intoFolder = true;
  plan->folder.clear();
  plan->file.clear();
  plan->format = options.format == kFormatFromName ? kFormatPng : options.format;
  *usageFault = true;
  if (!options.outputGiven) return true;

  const std::string& output = options.output;
  const bool namesFolder = IsFolder(output) || IsPathSeparator(output.back());
  if (several || namesFolder) {
    if (!namesFolder && KindOfPath(output) != kPathMissing) {
      *error = "-o must name a folder when several pictures are converted, and '" + output + "' is a file";
      return false;
    }
    plan->folder = output;
    *usageFault = false;
    return EnsureFolder(output, error);
  }

  plan->intoFolder = false;
  plan->file = output;
  const OutputFormat named = FormatOfName(output);
  if (options.format == kFormatFromName) {
    if (named == kFormatFromName) {
      *error = "cannot tell the output format from '" + output +
               "': name it .png or .bmp, use --format, or end a folder's name with /";
      return false;
    }
    plan->format = named;
  } else if (named != kFormatFromName && named != options.format) {
    *error = "'" + output + "' does not match --format " + (options.format == kFormatBmp ? "bmp" : "png");
    return false;
  }
  if (options.transparentPng && plan->format != kFormatPng) {
    *error = "--png-transparency applies to PNG output only";
    return false;
  }
  return true;
}

bool PlanExtractFolder(const CliOptions& options, std::string* error, bool* usageFault) {
  *usageFault = !IsFolder(options.output) && KindOfPath(options.output) != kPathMissing;
  if (*usageFault) {
    *error = "-o must name a folder for extract, and '" + options.output + "' is a file";
    return false;
  }
  return EnsureFolder(options.output, error);
}

namespace {

// Where the picture read from `input` goes, named `name` plus the format's
// extension.
std::string OutputPathNamed(const OutputPlan& plan, const std::string& input, const std::string& name) {
  const std::string file = name + Extension(plan.format);
  if (!plan.folder.empty()) return JoinPath(plan.folder, file);
  const size_t slash = LastPathSeparator(input);
  return slash == std::string::npos ? file : input.substr(0, slash + 1) + file;
}

std::string Stem(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

// Where the extension of the path's last component starts, or its end.
size_t ExtensionStart(const std::string& path) {
  const size_t slash = LastPathSeparator(path);
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && dot > nameStart ? dot : path.size();
}

}  // namespace

std::vector<std::string> OutputPathsFor(const OutputPlan& plan, const std::vector<std::string>& inputs) {
  std::vector<std::string> paths;
  if (!plan.intoFolder) {
    paths.assign(inputs.size(), plan.file);
    return paths;
  }
  std::map<std::string, int> uses;
  for (const std::string& input : inputs) {
    paths.push_back(OutputPathNamed(plan, input, Stem(BaseName(input))));
    ++uses[paths.back()];
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (uses[paths[i]] > 1) paths[i] = OutputPathNamed(plan, inputs[i], BaseName(inputs[i]));
  }
  MakePathsDistinct(&paths);
  return paths;
}

void MakePathsDistinct(std::vector<std::string>* paths) {
  std::set<std::string> taken(paths->begin(), paths->end());
  std::set<std::string> seen;
  for (std::string& path : *paths) {
    if (seen.insert(path).second) continue;
    const size_t at = ExtensionStart(path);
    std::string other;
    for (int number = 2;; ++number) {
      other = path.substr(0, at) + "~" + std::to_string(number) + path.substr(at);
      if (taken.count(other) == 0) break;
    }
    taken.insert(other);
    seen.insert(other);
    path = other;
  }
}
