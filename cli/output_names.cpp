/*
 * Settles where a run's outputs go and what they are called. PlanOutput comes first: it fills the
 * plan for outputs beside their sources, then lets -o turn it into a folder or a single file,
 * checking that the options agree. The other public functions only read that plan. OutputFolderFor
 * gives the folder for an input, and OutputPathsFor joins the folder and name of each source into
 * a path and settles clashes over the whole list.
 */
#include "cli/output_names.h"

#include <map>
#include <set>

#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"

namespace {

const char* FormatExtension(OutputFormat format) { return format == kFormatBmp ? ".bmp" : ".png"; }

const char* KindExtension(EncodeKind kind) {
  return kind == kEncodePid ? ".pid" : kind == kEncodePsp ? ".psp" : ".pgd";
}

// Where the extension of the path's last component starts, or its end.
size_t ExtensionStart(const std::string& path) {
  const size_t slash = LastPathSeparator(path);
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot counts only after the first character of the last component, so "a.b/c" and "out/.pgd"
  // have no extension and a number is added at their end.
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && dot > nameStart ? dot : path.size();
}

// A one-file -o for convert: the format it asks for, checked against
// --format and --png-transparency.
bool PlanOneConvertedFile(const CliOptions& options, OutputFormat named, OutputPlan* plan,
                          std::string* error) {
  if (options.format == kFormatFromName) {
    plan->format = named;
  } else if (named != options.format) {
    *error = FormatAgainstName(options.output, options.format == kFormatBmp ? "bmp" : "png");
    return false;
  }
  // Tested once the format is settled, so transparency is also refused when only the name asks for
  // BMP, as with -o title.bmp and no --format.
  if (options.transparentPng && plan->format != kFormatPng) {
    *error = TransparencyNeedsPng();
    return false;
  }
  // PlanOutput set the extension from its PNG default, which a .bmp name may just have overruled.
  plan->extension = FormatExtension(plan->format);
  return true;
}

// The kind whose extension ends `name`, in any letter case.
bool KindOfName(const std::string& name, EncodeKind* kind) {
  for (EncodeKind each : {kEncodePgd, kEncodePid, kEncodePsp}) {
    if (EndsInAnyCase(name, KindExtension(each))) {
      *kind = each;
      return true;
    }
  }
  return false;
}

// A one-file -o for encode: the kind its name tells, checked against --kind.
bool PlanOneEncodedFile(const CliOptions& options, EncodeKind named, OutputPlan* plan, std::string* error) {
  // Only an explicit --kind can disagree with the name; without it the value in encodeKind gives
  // way to the ending.
  if (options.kindGiven && named != options.encodeKind) {
    *error = KindAgainstName(options.output, named, options.encodeKind);
    return false;
  }
  plan->kind = named;
  plan->extension = KindExtension(named);
  return true;
}

// Drops the last extension only. A name whose one dot comes first stays whole, so ".pgd" converts
// to ".pgd.png".
std::string Stem(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

// The first holder of a path keeps it and later ones are numbered. `taken` starts with the whole
// list, so a new name cannot land on a path further down: "x.pgd", "x.pgd", "x~2.pgd" become
// "x.pgd", "x~3.pgd", "x~2.pgd".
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

}  // namespace

bool PlanOutput(const CliOptions& options, bool several, OutputPlan* plan, std::string* error) {
  const CliCommand command = options.command;
  plan->mode = kOutputBesideSources;
  plan->folder.clear();
  plan->file.clear();
  // PNG stands in while no format is given; a one-file name can still change it below.
  plan->format = options.format == kFormatFromName ? kFormatPng : options.format;
  plan->kind = options.encodeKind;
  plan->extension = command == kCommandConvert  ? FormatExtension(plan->format)
                    : command == kCommandEncode ? KindExtension(options.encodeKind)
                                                : "";
  plan->sourceExtensionOnClash = command == kCommandConvert;
  if (!options.outputGiven) return true;

  // The one-file names of the command: a picture's formats, or the kind's.
  const std::string& output = options.output;
  OutputFormat named = kFormatFromName;
  EncodeKind namedKind = options.encodeKind;
  bool oneFile = false;
  if (command == kCommandConvert) {
    named = EndsInAnyCase(output, ".png")   ? kFormatPng
            : EndsInAnyCase(output, ".bmp") ? kFormatBmp
                                            : kFormatFromName;
    oneFile = named != kFormatFromName;
  } else if (command == kCommandEncode) {
    oneFile = KindOfName(output, &namedKind);
  }
  const PathKind kind = KindOfPath(output);
  // What is on disk outranks the ending: an existing folder called "a.png" takes files inside it,
  // as does a name with a trailing separator. Extract never sets oneFile, so its -o ends up here
  // too.
  if (kind == kPathFolder || IsPathSeparator(output.back()) || !oneFile) {
    const std::string bare = WithoutTrailingSeparators(output);
    // The trailing separators are cut off first, so that "title.png/" is recognised as the
    // existing file title.png, which cannot hold outputs. A missing path passes.
    if (kind != kPathFolder && KindOfPath(bare) != kPathMissing) {
      *error = OutputFolderIsFile(
          command, bare,
          command == kCommandEncode && !options.kindGiven ? ".pgd, .pid or .psp" : plan->extension);
      return false;
    }
    plan->mode = kOutputIntoFolder;
    plan->folder = output;
    return true;
  }
  if (several) {
    *error = OneFileForSeveral(command, output, kind != kPathMissing);
    return false;
  }
  plan->mode = kOutputOneFile;
  plan->file = output;
  if (command == kCommandEncode) return PlanOneEncodedFile(options, namedKind, plan, error);
  return command != kCommandConvert || PlanOneConvertedFile(options, named, plan, error);
}

std::string OutputFolderFor(const OutputPlan& plan, const std::string& path,
                            const std::string& relativeFolder, const std::string& ownFolder) {
  // A one-file plan gets the source's folder as well, but OutputPathsFor then uses plan.file
  // instead.
  if (plan.mode != kOutputIntoFolder) return FolderOf(path);
  const std::string folder = JoinPath(plan.folder, relativeFolder);
  return ownFolder.empty() ? folder : JoinPath(folder, ownFolder) + "/";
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
  return OutputsBesideTheirFiles();
}

std::vector<std::string> OutputPathsFor(const OutputPlan& plan, const std::vector<OutputSource>& sources) {
  std::vector<std::string> paths;
  if (plan.mode == kOutputOneFile) {
    // No numbering happens here, so the mode relies on PlanOutput having refused it when `several`
    // is true.
    paths.assign(sources.size(), plan.file);
    return paths;
  }
  const bool renamed = !plan.extension.empty();
  std::map<std::string, int> uses;
  for (const OutputSource& source : sources) {
    paths.push_back(JoinPath(source.folder, renamed ? Stem(source.name) + plan.extension : source.name));
    ++uses[paths.back()];
  }
  // The counts stay those of the first names while the paths change, so each member of a clash is
  // renamed, not just the later ones: a.pgd and a.pid both count towards a.png.
  if (plan.sourceExtensionOnClash) {
    for (size_t i = 0; i < sources.size(); ++i)
      if (uses[paths[i]] > 1) paths[i] = JoinPath(sources[i].folder, sources[i].name + plan.extension);
  }
  // The longer names can clash again: "a.pgd", "a.pid" and "a.pgd.x" give "a.pgd.png" twice, and
  // the last becomes "a.pgd~2.png".
  MakePathsDistinct(&paths);
  return paths;
}
