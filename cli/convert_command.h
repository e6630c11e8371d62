// `dravello convert`: pictures to PNG or BMP files.
#pragma once

#include "cli/cli_options.h"

// Converts every file the options name, reporting each failure on its own
// line and going on with the rest. Returns the exit status.
int RunConvert(const CliOptions& options);
