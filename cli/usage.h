// The texts of --help and --version.
#pragma once

#include <stdio.h>

void PrintUsage(FILE* out);
void PrintVersion(FILE* out);
