// The command line itself: help, version, and every way of getting it wrong,
// each with a clear message and exit status 2 before any file is touched.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_folder.h"

namespace {

// Searching backwards from position 0 can only match at the very start, so rfind(..., 0) == 0 is a
// prefix test.
TEST_F(CliFolderTest, HelpAndVersion) {
  for (const char* asking : {"--help", "-h", "help"}) {
    CliRun run = Run({asking});
    EXPECT_EQ(run.status, 0) << asking;
    EXPECT_EQ(run.out.rfind("Usage: dravello info", 0), 0u) << asking;
    EXPECT_NE(run.out.find("--png-transparency"), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
  // Help must win over a complete convert command. x.pgd is never created, so exit status 0 also
  // shows that the command did not try to read it.
  CliRun run = Run({"convert", "-q", "x.pgd", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage:", 0), 0u);
  EXPECT_FALSE(FileExists(Path("x.png")));

  run = Run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "dravello 3.10\n");
}

// One refused command line. The label becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct WrongLine {
  const char* label;
  std::vector<std::string> args;
  std::string problem;  // the first line on stderr, after "dravello: "
};

void PrintTo(const WrongLine& c, std::ostream* os) { *os << c.label; }

class WrongCommandLine : public CliFolderTest, public ::testing::WithParamInterface<WrongLine> {};

TEST_P(WrongCommandLine, IsRefusedWithAMessage) {
  const WrongLine& c = GetParam();
  // The picture really exists, so the refusal can only come from the arguments and not from a
  // missing input.
  Put(GreyPgdSample());
  CliRun run = Run(c.args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // The whole of stderr is compared, not just a part. For the row "Nothing" it must be "dravello:
  // no command given", a line break, the hint line and a final line break.
  EXPECT_EQ(run.err, "dravello: " + c.problem + "\nTry 'dravello --help'.\n");
  // Both possible default names are checked, since some rows ask for BMP and the others leave the
  // format open.
  EXPECT_FALSE(FileExists(Path("grey.png")));
  EXPECT_FALSE(FileExists(Path("grey.bmp")));
}

// The colour rows cover five digits, six characters that are not all hex, and a leading '#'.
// Messages quote an option as it was typed, so '-o' and '--output' appear under their own
// spelling.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrongCommandLine,
    ::testing::Values(
        WrongLine{"Nothing", {}, "no command given"},
        WrongLine{"UnknownCommand", {"show", "grey.pgd"}, "unknown command 'show'"},
        WrongLine{"NoFiles", {"convert"}, "no files given"},
        WrongLine{"NoFilesOnlyOptions", {"convert", "--force"}, "no files given"},
        WrongLine{"UnknownOption", {"convert", "grey.pgd", "--sharpen"}, "unknown option '--sharpen'"},
        WrongLine{"OutputWithoutValue", {"convert", "grey.pgd", "-o"}, "option '-o' needs a value"},
        WrongLine{"EmptyOutput",
                  {"convert", "grey.pgd", "--output="},
                  "option '--output' needs a file or folder name"},
        WrongLine{"FlagWithValue", {"convert", "grey.pgd", "--force=yes"}, "option '--force' takes no value"},
        WrongLine{"ColorTooShort",
                  {"convert", "grey.pgd", "-t", "FF00F"},
                  "the transparent colour must be six hex digits RRGGBB, not 'FF00F'"},
        WrongLine{"ColorNotHex",
                  {"convert", "grey.pgd", "--transparent", "GG0000"},
                  "the transparent colour must be six hex digits RRGGBB, not 'GG0000'"},
        WrongLine{"ColorWithHash",
                  {"convert", "grey.pgd", "-t", "#00FF00"},
                  "the transparent colour must be six hex digits RRGGBB, not '#00FF00'"},
        WrongLine{"UnknownFormat",
                  {"convert", "grey.pgd", "--format", "jpg"},
                  "unknown output format 'jpg' (use png or bmp)"},
        WrongLine{"TransparencyForBmp",
                  {"convert", "grey.pgd", "-f", "bmp", "--png-transparency"},
                  "--png-transparency applies to PNG output only"},
        WrongLine{"ConvertOptionForInfo",
                  {"info", "grey.pgd", "--force"},
                  "option '--force' is for convert, extract, encode and pack only"}),
    [](const ::testing::TestParamInfo<WrongLine>& info) { return std::string(info.param.label); });

// One output name that clashes with the other arguments or with what is already in the folder.
struct WrongOutput {
  const char* label;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const WrongOutput& c, std::ostream* os) { *os << c.label; }

class WrongOutputName : public CliFolderTest, public ::testing::WithParamInterface<WrongOutput> {};

// Output names that do not fit the options are refused before anything is
// converted.
TEST_P(WrongOutputName, IsRefused) {
  const WrongOutput& c = GetParam();
  Put(GreyPgdSample());
  CliRun run = Run(c.args);
  EXPECT_EQ(run.status, 2);
  // Unlike the refusals above, these end after the message, without the hint to try --help. A BMP
  // with --png-transparency shows both forms: asked for with -f bmp it gets the hint, asked for
  // through the name out.bmp it does not.
  EXPECT_EQ(run.err, "dravello: " + c.message + "\n");
  EXPECT_FALSE(FileExists(Path("out.jpg")));
  EXPECT_FALSE(FileExists(Path("out.png")));
  EXPECT_FALSE(FileExists(Path("out.bmp")));
}

// In the first row the trailing slash asks for a folder while grey.pgd is already a file. The
// second row names the same picture twice, which is enough to count as several.
INSTANTIATE_TEST_SUITE_P(
    Names, WrongOutputName,
    ::testing::Values(WrongOutput{"FileAsFolder",
                                  {"convert", "grey.pgd", "-o", "grey.pgd/"},
                                  "-o must name a folder here, and 'grey.pgd' is a file"},
                      WrongOutput{
                          "OneFileForSeveral",
                          {"convert", "grey.pgd", "grey.pgd", "-o", "out.png"},
                          "-o 'out.png' names one file, and several pictures are converted: name a folder"},
                      WrongOutput{"FormatAgainstName",
                                  {"convert", "grey.pgd", "-o", "out.png", "-f", "bmp"},
                                  "'out.png' does not match --format bmp"},
                      WrongOutput{"TransparencyForBmpName",
                                  {"convert", "grey.pgd", "-o", "out.bmp", "--png-transparency"},
                                  "--png-transparency applies to PNG output only"}),
    [](const ::testing::TestParamInfo<WrongOutput>& info) { return std::string(info.param.label); });

// Options and names mix in any order, "--" ends the options, and a format
// named with --format holds for a folder's pictures.
TEST_F(CliFolderTest, OptionsAnywhereAndFilesAfterDoubleDash) {
  const Sample grey = GreyPgdSample();
  Put("-dash.pgd", grey.bytes);
  // Without the "--", the name -dash.pgd would look like an option. The output picture.out does
  // not exist yet and has no known picture ending, and it must become a folder that holds
  // -dash.bmp.
  CliRun run = Run({"convert", "-q", "--no-invert", "-o", "picture.out", "--format=bmp", "--", "-dash.pgd"});
  // Stops here on failure and shows stderr, because there would be no picture to decode.
  ASSERT_EQ(run.status, 0) << run.err;
  // The indices must equal the stored levels, which proves that --no-invert was heeded although it
  // stands before the file name.
  EXPECT_EQ(ReadBmp(Path("picture.out/-dash.bmp")).indices, ExpectedIndices(grey, false));
}

}  // namespace
