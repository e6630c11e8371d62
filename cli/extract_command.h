// `dravello extract`: the entries of packs written out as they were packed.
#pragma once

#include "cli/cli_options.h"

// Writes every entry of every pack the options name (a folder stands for the
// packs in it) into the -o folder, each under its safe name, byte for byte
// as packed. Reports each failure on its own line and goes on with the rest.
// Returns the exit status.
int RunExtract(const CliOptions& options);
