// dravello: P/ECE pictures on the command line, through the plug-in's own
// recognition and conversion.
#include <stdio.h>

#include <new>
#include <string>

#include "cli/cli_options.h"
#include "cli/convert_command.h"
#include "cli/dravello_main.h"
#include "cli/encode_command.h"
#include "cli/extract_command.h"
#include "cli/file_system.h"
#include "cli/info_command.h"
#include "cli/messages.h"
#include "cli/pack_command.h"
#include "cli/usage.h"

namespace {

int Run(int argc, char** argv) {
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(argc - 1, argv + 1, &options, &error)) {
    WriteStderr(UsageErrorLines(error));
    return kExitUsage;
  }
  switch (options.command) {
    case kCommandHelp:
      PrintUsage(stdout);
      return kExitSuccess;
    case kCommandVersion:
      PrintVersion(stdout);
      return kExitSuccess;
    case kCommandInfo:
      return RunInfo(options);
    case kCommandConvert:
      return RunConvert(options);
    case kCommandExtract:
      return RunExtract(options);
    case kCommandEncode:
      return RunEncode(options);
    case kCommandPack:
      return RunPack(options);
  }
  return kExitUsage;
}

}  // namespace

int DravelloMain(int argc, char** argv) {
  // Each file's work meets a lack of memory on its own; this is for the
  // rest (the command line, the lists of files and names).
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    WriteStderr(OutOfMemoryLine());
    return kExitSomeFailed;
  }
}
