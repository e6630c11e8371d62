// `dravello info`: one line a file on what it is.
#pragma once

#include "cli/cli_options.h"

// Prints "NAME: KIND WIDTHxHEIGHT, DEPTH-bit, masked|unmasked" or
// "NAME: REASON" for every file. Returns the exit status.
int RunInfo(const CliOptions& options);
