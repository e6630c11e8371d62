// dravello_man_sections: the parts of the man page dravello(1) that the
// tables of commands and options make (its synopsis, its commands and its
// option lists), written into the page's scdoc source between their marks.
//
//   dravello_man_sections < docs/dravello.1.scd > new.scd
//
// copies the page with those parts made afresh; the cli tests check that it
// gives the page back unchanged, so that the page never drifts from --help.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <iostream>
#include <iterator>
#include <string>

#include "cli/option_table.h"

namespace {

const char* const kSectionTitles[kOptionSections] = {"OPTIONS", "ENCODE OPTIONS", "PACK OPTIONS"};

// Text as scdoc shows it literally.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The width the page's source is kept to, an indent counted as 8.
const size_t kSourceWidth = 100;

// --help's words as the man page's: one indented paragraph, with a capital
// first and a full stop at the end, its lines filled anew.
std::string Paragraph(const char* words) {
  std::string text;
  for (const char* at = words; *at != '\0'; ++at) text += *at == '\n' ? ' ' : *at;
  if (!text.empty()) text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
  if (!text.empty() && text.back() != '.') text += '.';
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = Escaped(text.substr(start, end - start));
    if (!line.empty() && 8 + line.size() + 1 + word.size() > kSourceWidth) {
      out += "\t" + line + "\n";
      line.clear();
    }
    // A line that starts with a dash would start a list.
    line += line.empty() ? (word[0] == '-' ? "\\" : "") : " ";
    line += word;
    start = end + 1;
  }
  return out + "\t" + line + "\n";
}

// A usage line's words: options in bold, capital placeholders underlined,
// the rest as it stands.
std::string SynopsisMarkup(const std::string& words) {
  std::string out;
  for (size_t at = 0; at < words.size();) {
    const char c = words[at];
    const bool wordStart = at == 0 || words[at - 1] == ' ' || words[at - 1] == '[' || words[at - 1] == '|';
    size_t end = at;
    if (c == '-' && wordStart) {
      while (end < words.size() && (words[end] == '-' || islower(static_cast<unsigned char>(words[end]))))
        ++end;
      out += "*" + words.substr(at, end - at) + "*";
    } else if (isupper(static_cast<unsigned char>(c))) {
      while (end < words.size() && isupper(static_cast<unsigned char>(words[end]))) ++end;
      out += "_" + words.substr(at, end - at) + "_";
    } else {
      out += Escaped(std::string(1, c));
      end = at + 1;
    }
    at = end;
  }
  return out;
}

std::string OptionHeading(const OptionRow& row) {
  std::string heading = row.shortName != nullptr ? "*" + std::string(row.shortName) + "*, " : "";
  heading += "*" + std::string(row.longName) + "*";
  if (row.value == nullptr) return heading;
  bool placeholder = true;
  for (const char* at = row.value; *at != '\0'; ++at) placeholder = placeholder && isupper(*at);
  if (placeholder) return heading + " _" + row.value + "_";
  // Choices, each written as it is typed.
  heading += " ";
  for (const char* at = row.value; *at != '\0'; ++at) {
    const char* end = strchr(at, '|');
    if (end == nullptr) end = at + strlen(at);
    heading += "*" + std::string(at, end) + "*";
    if (*end == '\0') break;
    heading += "|";
    at = end;
  }
  return heading;
}

std::string SynopsisPart() {
  std::string text = "# SYNOPSIS\n\n";
  for (int i = 0; i < kCommandRowCount; ++i)
    text += "*dravello " + std::string(kCommandRows[i].name) + "* " +
            SynopsisMarkup(kCommandRows[i].synopsis) + (i + 1 < kCommandRowCount ? "++\n" : "\n");
  return text;
}

std::string CommandsAndOptionsPart() {
  std::string text = "# COMMANDS\n";
  for (int i = 0; i < kCommandRowCount; ++i)
    text += "\n*" + std::string(kCommandRows[i].name) + "*\n" + Paragraph(kCommandRows[i].help);
  for (int section = 0; section < kOptionSections; ++section) {
    text += std::string("\n# ") + kSectionTitles[section] + "\n";
    for (int i = 0; i < kOptionRowCount; ++i) {
      const OptionRow& row = kOptionRows[i];
      if (row.section == section) text += "\n" + OptionHeading(row) + "\n" + Paragraph(row.help);
    }
  }
  return text;
}

struct Part {
  const char* name;
  std::string (*make)();
};

const Part kParts[] = {{"synopsis", SynopsisPart}, {"commands and options", CommandsAndOptionsPart}};

std::string BeginMark(const Part& part) {
  return std::string("; The ") + part.name +
         ", made from the tables of cli/cli_options.cpp by dravello_man_sections\n";
}

std::string EndMark(const Part& part) { return std::string("; End of the ") + part.name + "\n"; }

}  // namespace

int main() {
  std::string page((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  for (const Part& part : kParts) {
    const std::string begin = BeginMark(part);
    const std::string end = EndMark(part);
    const size_t from = page.find(begin);
    const size_t to = from == std::string::npos ? from : page.find(end, from);
    if (to == std::string::npos) {
      fprintf(stderr, "dravello_man_sections: the page lacks the marks of the %s:\n%s...\n%s", part.name,
              begin.c_str(), end.c_str());
      return 1;
    }
    page.replace(from + begin.size(), to - from - begin.size(), part.make());
  }
  fwrite(page.data(), 1, page.size(), stdout);
  return 0;
}
