// The progress bar: on a terminal it follows the rows of each picture and the
// files of the run; a failure's line stands on a line of its own; without a
// terminal nothing but failures reaches stderr.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_folder.h"

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliFolderTest, BarOnATerminalFollowsTheRowsOfAPicture) {
  // 200 rows: each row moves the bar by half a percent.
  Put("tall.pgd", BuildPgd2(8, 200, PatternLevels(8, 200)));
  CliRun run = RunCliOnTerminal({"convert", "tall.pgd"}, folder);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Holds(run.out, "\r[")) << run.out;
  EXPECT_TRUE(Holds(run.out, " 25%  1/1")) << run.out;
  EXPECT_TRUE(Holds(run.out, " 50%  1/1")) << run.out;
  EXPECT_TRUE(Holds(run.out, "[##############################] 100%  1/1")) << run.out;
  EXPECT_TRUE(ReadPng(Path("tall.png")).readable);
}

TEST_F(CliFolderTest, BarCountsTheFilesAndFailuresGetTheirOwnLine) {
  Put(GreyPgdSample());
  Put(SpriteSample());  // a sprite reports no rows: the bar moves with the file
  Put("bad.pgd", Bytes(30, 7));
  CliRun run = RunCliOnTerminal({"convert", "grey.pgd", "bad.pgd", "sprite.psp", "--sprites"}, folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Holds(run.out, "1/3")) << run.out;
  EXPECT_TRUE(Holds(run.out, "3/3")) << run.out;
  EXPECT_TRUE(Holds(run.out, "\r\033[Kdravello: bad.pgd: not a P/ECE picture\r\n")) << run.out;
  EXPECT_TRUE(Holds(run.out, "] 100%  3/3")) << run.out;
  EXPECT_TRUE(FileExists(Path("sprite.png")));
}

TEST_F(CliFolderTest, NoBarWithoutATerminal) {
  Put("tall.pgd", BuildPgd2(8, 200, PatternLevels(8, 200)));
  Put("bad.pgd", Bytes(30, 7));
  CliRun run = Run({"convert", "-q", "tall.pgd", "bad.pgd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: bad.pgd: not a P/ECE picture\n");
}

}  // namespace
