#include "cli/output_names.h"

#include <string.h>
#include <strings.h>

#include <map>
#include <set>

#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"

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

}  // namespace

bool PlanOutput(const CliOptions& options, bool several, OutputPlan* plan, std::string* error) {
  plan->mode = kOutputBesideSources;
  plan->folder.clear();
  plan->file.clear();
  plan->format = options.format == kFormatFromName ? kFormatPng : options.format;
  if (!options.outputGiven) return true;

  const std::string& output = options.output;
  const PathKind kind = KindOfPath(output);
  const OutputFormat named = FormatOfName(output);
  const bool namesFolder = kind == kPathFolder || IsPathSeparator(output.back()) || named == kFormatFromName;
  if (namesFolder) {
    std::string bare = output;
    while (bare.size() > 1 && IsPathSeparator(bare.back())) bare.pop_back();
    if (kind != kPathFolder && KindOfPath(bare) != kPathMissing) {
      *error = "-o must name a folder here, and '" + bare + "' is a file";
      return false;
    }
    plan->mode = kOutputIntoFolder;
    plan->folder = output;
    return true;
  }
  if (several) {
    *error = kind != kPathMissing
                 ? "-o must name a folder when several pictures are converted, and '" + output + "' is a file"
                 : "-o '" + output + "' names one file, and several pictures are converted: name a folder";
    return false;
  }
  plan->mode = kOutputOneFile;
  plan->file = output;
  if (options.format == kFormatFromName) {
    plan->format = named;
  } else if (named != options.format) {
    *error = "'" + output + "' does not match --format " + (options.format == kFormatBmp ? "bmp" : "png");
    return false;
  }
  if (options.transparentPng && plan->format != kFormatPng) {
    *error = TransparencyNeedsPng();
    return false;
  }
  return true;
}

bool PlanExtractFolder(const CliOptions& options, std::string* error) {
  std::string bare = options.output;
  while (bare.size() > 1 && IsPathSeparator(bare.back())) bare.pop_back();
  if (!IsFolder(bare) && KindOfPath(bare) != kPathMissing) {
    *error = "-o must name a folder for extract, and '" + bare + "' is a file";
    return false;
  }
  return true;
}

std::string OutputPlace(const OutputPlan& plan) {
  switch (plan.mode) {
    case kOutputIntoFolder:
      return IsPathSeparator(plan.folder.back()) ? plan.folder : plan.folder + "/";
    case kOutputOneFile:
      return plan.file;
    case kOutputBesideSources:
      break;
  }
  return "next to their files";
}

namespace {

// The output for `source` named `name` plus the format's extension.
std::string OutputPathNamed(const OutputPlan& plan, const OutputSource& source, const std::string& name) {
  return JoinPath(source.folder, name + Extension(plan.format));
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

std::vector<std::string> OutputPathsFor(const OutputPlan& plan, const std::vector<OutputSource>& sources) {
  std::vector<std::string> paths;
  if (plan.mode == kOutputOneFile) {
    paths.assign(sources.size(), plan.file);
    return paths;
  }
  std::map<std::string, int> uses;
  for (const OutputSource& source : sources) {
    paths.push_back(OutputPathNamed(plan, source, Stem(source.name)));
    ++uses[paths.back()];
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    if (uses[paths[i]] > 1) paths[i] = OutputPathNamed(plan, sources[i], sources[i].name);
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
