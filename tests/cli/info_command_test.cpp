// `dravello info`: one line a file, in the order given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/cli/cli_test_folder.h"

namespace {

// Puts sample pictures into the test's folder, runs `dravello info` on them and compares exit
// status, stdout and stderr in full. The InfoCase table feeds InfoLine, one picture a run, and its
// labels become the test names. The two other tests give a single run several files or a folder,
// to check what is left out and how a failure affects the rest.
struct InfoCase {
  const char* label;
  Sample sample;
  std::string line;  // after "FILE: "
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.label; }

class InfoLine : public CliFolderTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoLine, TellsKindSizeDepthAndMask) {
  const InfoCase& c = GetParam();
  Put(c.sample);
  CliRun run = Run(Args({"info", c.sample.fileName}, c.sample.recognition));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, c.sample.fileName + ": " + c.line + "\n");
  EXPECT_EQ(run.err, "");
}

// Takes the unmasked grey sample and changes one header byte, so the expected line is the same as
// for "Grey": 16x5 and unmasked.
Sample MaskFlagTwo() {
  Sample sample = GreyPgdSample();
  sample.fileName = "flag2.pgd";
  sample.bytes[9] = 2;  // only 1 means a mask plane follows
  return sample;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InfoLine,
    ::testing::Values(InfoCase{"Grey", GreyPgdSample(), "PGD 16x5, 2-bit, unmasked"},
                      InfoCase{"Masked", MaskedPgdSample(), "PGD 24x3, 2-bit, masked"},
                      InfoCase{"MaskFlagTwo", MaskFlagTwo(), "PGD 16x5, 2-bit, unmasked"},
                      InfoCase{"Mono", MonoPgdSample(), "PGD 32x3, 1-bit, unmasked"},
                      InfoCase{"Icon", IconSample(), "icon 32x32, 2-bit, unmasked"},
                      InfoCase{"Sprite", SpriteSample(), "sprite 24x8, 2-bit, masked"}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.label); });

// Description lines alone go to stdout, for scripts to read; what is no
// picture is said on stderr, as every failure is.
TEST_F(CliFolderTest, InfoGivesALineForEveryFileAndFailsWhenOneIsNoPicture) {
  Put(GreyPgdSample());
  Put(IconSample());
  Put("empty.psp", Bytes());
  // With --sprites but not --icons, icon.pid is refused although it is a good icon. empty.psp
  // fails even with its option given, since it has no bytes.
  CliRun run = Run({"info", "grey.pgd", "icon.pid", "missing.pgd", "empty.psp", "--sprites"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "grey.pgd: PGD 16x5, 2-bit, unmasked\n");
  EXPECT_EQ(run.err,
            "dravello: icon.pid: not a P/ECE picture\n"
            "dravello: missing.pgd: cannot be read: No such file or directory\n"
            "dravello: empty.psp: not a P/ECE picture\n");
}

TEST_F(CliFolderTest, InfoOfAFolderListsItsPictureFilesByName) {
  ASSERT_EQ(mkdir(Path("assets").c_str(), 0777), 0);
  Put("assets/b.pgd", MonoPgdSample().bytes);
  Put("assets/a.pgd", GreyPgdSample().bytes);
  Put("assets/c.psp", SpriteSample().bytes);
  Put("assets/readme.txt", Bytes{'x'});
  CliRun run = Run({"info", "assets"});
  EXPECT_EQ(run.status, 0);
  // The files were put in the order b, a, yet a is listed first. c.psp is passed over without an
  // error because --sprites is not given.
  EXPECT_EQ(run.out,
            "assets/a.pgd: PGD 16x5, 2-bit, unmasked\n"
            "assets/b.pgd: PGD 32x3, 1-bit, unmasked\n");
}

}  // namespace
