// dravello encode: PNG and BMP artwork to PGD pictures, PID icons and PSP
// sprites.
#pragma once

#include "cli/cli_options.h"

// Encodes every input; each refused input gets one line on stderr and no
// output file. kExitSuccess, kExitSomeFailed.
int RunEncode(const CliOptions& options);
