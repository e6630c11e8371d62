/*
 * Builds the --help text from the command and option tables. UsageText puts the synopsis lines
 * first, then the introduction, the commands' descriptions, the options section by section and the
 * exit status. Entry lays out commands and options alike in two columns, and the Print functions
 * write to the stream they are given.
 */
#include "cli/usage.h"

#include <string.h>

#include <string>

#include "cli/option_table.h"

#ifndef DRAVELLO_VERSION
#define DRAVELLO_VERSION "3.10"
#endif

namespace {

const char kIntro[] =
    "Reads P/ECE pictures: PGD pictures, PID icons (with --icons) and PSP\n"
    "sprites (with --sprites), as files or inside FPK, PAR and PVA packs\n"
    "(recognised by their content, whatever their extension). A folder stands\n"
    "for the picture files and packs in it, and with -r for those in its\n"
    "sub-folders too.\n";

const char kExitStatus[] =
    "Exit status: 0 when every file was done (or skipped because its output\n"
    "was already there), 1 when any failed, 2 for a wrong command line.\n";

// Indexed by an option row's section number, so the order here must follow those numbers.
const char* const kSectionHeadings[kOptionSections] = {"Options:", "Encode options:", "Pack options:"};

// The column the words of a command and of an option start at.
const size_t kCommandColumn = 9;
const size_t kOptionColumn = 26;

// `head` then the lines of `words`, each starting at `column`: the first on
// the head's line when the head leaves room for it.
std::string Entry(const std::string& head, const char* words, size_t column) {
  std::string text = head;
  // With column 26, "  -o, --output OUT" has 18 characters and gets 8 spaces; a head of 26 or more
  // would touch the words, so they start on the next line.
  if (text.size() < column) {
    text.resize(column, ' ');
  } else {
    text += "\n" + std::string(column, ' ');
  }
  for (const char* at = words; *at != '\0'; ++at) {
    text += *at;
    if (*at == '\n') text += std::string(column, ' ');
  }
  return text + "\n";
}

// How --help names an option: "-o, --output OUT", "    --icons".
std::string OptionNames(const OptionRow& row) {
  // Four spaces take the place of "-o, ", which keeps the long names aligned.
  std::string names = row.shortName != nullptr ? std::string(row.shortName) + ", " : std::string("    ");
  names += row.longName;
  if (row.value != nullptr) names += std::string(" ") + row.value;
  return names;
}

}  // namespace

std::string UsageText() {
  std::string text;
  for (int i = 0; i < kCommandRowCount; ++i)
    text += std::string(i == 0 ? "Usage: " : "       ") + "dravello " + kCommandRows[i].name + " " +
            kCommandRows[i].synopsis + "\n";
  text += std::string("\n") + kIntro + "\n";
  for (int i = 0; i < kCommandRowCount; ++i)
    text += Entry(kCommandRows[i].name, kCommandRows[i].help, kCommandColumn);
  for (int section = 0; section < kOptionSections; ++section) {
    text += std::string("\n") + kSectionHeadings[section] + "\n";
    for (int i = 0; i < kOptionRowCount; ++i) {
      const OptionRow& row = kOptionRows[i];
      if (row.section == section) text += Entry("  " + OptionNames(row), row.help, kOptionColumn);
    }
  }
  return text + "\n" + kExitStatus;
}

void PrintUsage(FILE* out) { fputs(UsageText().c_str(), out); }

// The three literals join at compile time, so DRAVELLO_VERSION must be a string literal.
void PrintVersion(FILE* out) { fputs("dravello " DRAVELLO_VERSION "\n", out); }
