// The texts of --help and --version.
#pragma once

#include <stdio.h>

#include <string>

struct OptionRow;

// What --help prints, made from the tables of commands and options.
std::string UsageText();
// How --help names an option: "-o, --output OUT", "    --icons".
std::string OptionNames(const OptionRow& row);

void PrintUsage(FILE* out);
void PrintVersion(FILE* out);
