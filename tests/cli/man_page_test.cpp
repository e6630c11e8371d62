// The man page dravello(1) against the program: its synopsis, commands and
// options are those of `dravello --help`, its generated parts are what the
// tables make today, and the build made the page from its source.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "tests/cli/cli_runner.h"

namespace {

const std::string kSource = DRAVELLO_SOURCE_DIR "/docs/dravello.1.scd";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of the page's source as the reader sees it: no bold, underline or
// line-break marks, escapes taken.
std::string Shown(const std::string& line) {
  std::string shown;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      shown += line[++i];
    } else if (line[i] != '*' && !(line[i] == '_' && (i == 0 || !isalnum(line[i - 1]) ||
                                                      i + 1 == line.size() || !isalnum(line[i + 1])))) {
      shown += line[i];
    }
  }
  if (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "++") == 0) shown.resize(shown.size() - 2);
  return shown;
}

// The page's source, section by section: "SYNOPSIS" -> its lines.
std::map<std::string, std::vector<std::string>> Sections(const std::string& page) {
  std::map<std::string, std::vector<std::string>> sections;
  std::string current;
  for (const std::string& line : Lines(page)) {
    if (line.compare(0, 2, "# ") == 0) {
      current = line.substr(2);
    } else if (!current.empty() && !line.empty() && line[0] != ';') {
      sections[current].push_back(line);
    }
  }
  return sections;
}

// The headings of the entries of a section: its lines that are not indented.
std::vector<std::string> Headings(const std::vector<std::string>& lines) {
  std::vector<std::string> headings;
  for (const std::string& line : lines)
    if (line[0] != '\t') headings.push_back(Shown(line));
  return headings;
}

// What --help lists: its usage lines without "Usage: ", its commands, and
// each option line's names ("-o, --output OUT", "--icons").
struct HelpLists {
  std::vector<std::string> usage;
  std::vector<std::string> commands;
  std::vector<std::string> options;
};

HelpLists ListsOfHelp(const std::string& help) {
  HelpLists lists;
  for (const std::string& line : Lines(help)) {
    if (line.compare(0, 7, "Usage: ") == 0 || line.compare(0, 16, "       dravello ") == 0) {
      const std::string usage = line.substr(line.find("dravello"));
      lists.usage.push_back(usage);
      lists.commands.push_back(usage.substr(9, usage.find(' ', 9) - 9));
    } else if (line.compare(0, 3, "  -") == 0 || line.compare(0, 8, "      --") == 0) {
      const size_t start = line.find('-');
      const size_t gap = line.find("  ", start);
      lists.options.push_back(line.substr(start, gap == std::string::npos ? std::string::npos : gap - start));
    }
  }
  return lists;
}

TEST(ManPage, ListsWhatHelpLists) {
  const CliRun help = RunCli({"--help"}, ".");
  ASSERT_EQ(help.status, 0);
  const HelpLists lists = ListsOfHelp(help.out);
  ASSERT_EQ(lists.commands.size(), 5u);
  auto sections = Sections(ReadText(kSource));

  std::vector<std::string> synopsis;
  for (const std::string& line : sections["SYNOPSIS"]) synopsis.push_back(Shown(line));
  EXPECT_EQ(synopsis, lists.usage);
  EXPECT_EQ(Headings(sections["COMMANDS"]), lists.commands);

  std::vector<std::string> options;
  for (const char* section : {"OPTIONS", "ENCODE OPTIONS", "PACK OPTIONS"}) {
    const std::vector<std::string> headings = Headings(sections[section]);
    options.insert(options.end(), headings.begin(), headings.end());
  }
  EXPECT_EQ(options, lists.options);
  // Every option once at least, and every exit status.
  EXPECT_GE(std::set<std::string>(options.begin(), options.end()).size(), 18u);
  EXPECT_EQ(Headings(sections["EXIT STATUS"]), (std::vector<std::string>{"0", "1", "2"}));
}

// The parts the tables make are as they make them today: after a change of
// an option or a command, `dravello_man_sections < docs/dravello.1.scd`
// gives the page to commit.
TEST(ManPage, MadePartsAreCurrent) {
  const CliRun made = RunCommand({"sh", "-c", "exec \"$0\" < \"$1\"", DRAVELLO_MAN_SECTIONS, kSource}, ".");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, ReadText(kSource))
      << "run: build/native/cli/dravello_man_sections < docs/dravello.1.scd";
}

TEST(ManPage, BuiltFromItsSource) {
  const std::string page = ReadText(DRAVELLO_MAN_PAGE);
  ASSERT_FALSE(page.empty()) << DRAVELLO_MAN_PAGE << " was not made (is scdoc installed?)";
  EXPECT_NE(page.find(".TH \"dravello\" \"1\""), std::string::npos);
  EXPECT_NE(page.find("\\fB--png-transparency\\fR"), std::string::npos);
}

}  // namespace
