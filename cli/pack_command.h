// dravello pack: files into an FPK or PAR pack.
#pragma once

#include "cli/cli_options.h"

// Packs the files named, or the files of a folder sorted by name, into the
// -o pack, the kind told by its extension. A pack with any refused entry
// is not written. kExitSuccess, kExitSomeFailed, or kExitUsage for an -o
// that is no .par or .fpk.
int RunPack(const CliOptions& options);
