// The texts of --help and --version.
#pragma once

#include <stdio.h>

#include <string>

// What --help prints, made from the tables of commands and options.
std::string UsageText();

void PrintUsage(FILE* out);
void PrintVersion(FILE* out);
