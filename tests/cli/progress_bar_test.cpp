// The progress bar: on a terminal it shows only once a run takes noticeable
// time, then follows the files of the run a few times a second at most and
// ends on its final state; a failure's line stands on a line of its own;
// -q, like a stderr that is no terminal, gets no progress at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/progress_pace.h"
#include "tests/cli/cli_test_folder.h"

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// When the bar is drawn, along a run's clock: nothing in the first half
// second, then at most every kProgressIntervalMs, and the final state only
// where the bar has shown.
TEST(ProgressPace, DrawsAfterTheDelayAtMostEveryInterval) {
  struct Step {
    int64_t nowMs;
    bool final;
    bool due;
  };
  const std::vector<std::vector<Step>> runs = {
      // A run that ends within the delay shows nothing, not even its end.
      {{0, false, false}, {250, false, false}, {499, false, false}, {499, true, false}},
      // Then the first state is drawn at once, the next ones an interval apart.
      {{100, false, false},
       {500, false, true},
       {550, false, false},
       {699, false, false},
       {700, false, true},
       {701, false, false},
       {1400, false, true},
       {1401, true, true}},
      // The final state follows any state drawn, however soon.
      {{900, false, true}, {901, true, true}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    ProgressPace pace = StartPace(0);
    for (const Step& step : runs[r])
      EXPECT_EQ(ProgressDue(&pace, step.nowMs, step.final), step.due) << "run " << r << " at " << step.nowMs;
  }
}

// An output on a slow device: a named pipe at `path` that is opened for
// reading only `delayMs` after it is made, then read to its end (within a
// bound, should the program never write it). The delay is the length of
// the work under test, not a wait for the program: the converter is held
// in its write until then.
class SlowOutput {
 public:
  SlowOutput(const std::string& path, int delayMs) : path_(path) {
    made_ = mkfifo(path.c_str(), 0600) == 0;
    const auto start = std::chrono::steady_clock::now();
    reader_ = std::thread([this, start, delayMs] {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(delayMs));
      const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) return;
      pollfd wanted = {fd, POLLIN, 0};
      char buffer[4096];
      // Linux reports no hang-up before a writer has come, so poll waits
      // for the program's write and then for its close.
      while (poll(&wanted, 1, 10000) == 1) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN)) break;
        if (got > 0 && head_.size() < 8)
          head_.append(buffer, std::min<size_t>(static_cast<size_t>(got), 8 - head_.size()));
      }
      close(fd);
    });
  }
  ~SlowOutput() { Join(); }
  void Join() {
    if (reader_.joinable()) reader_.join();
  }
  bool made() const { return made_; }
  // The first bytes read.
  std::string head() const { return head_.substr(0, 4); }

 private:
  std::string path_;
  bool made_ = false;
  std::string head_;
  std::thread reader_;
};

const int kSlowMs = 800;

// The first output is held for kSlowMs; the bar then shows, counts the
// files, and a failure's line clears it first.
TEST_F(CliFolderTest, BarShowsOnceTheRunTakesNoticeableTime) {
  Put(GreyPgdSample());
  Put("tall.pgd", BuildPgd2(8, 200, PatternLevels(8, 200)));
  Put("bad.pgd", Bytes(30, 7));
  Put(SpriteSample());  // a sprite reports no rows: the bar moves with the file
  SlowOutput slow(Path("grey.png"), kSlowMs);
  ASSERT_TRUE(slow.made());
  CliRun run = RunCliOnTerminal(
      {"convert", "grey.pgd", "tall.pgd", "bad.pgd", "sprite.psp", "--sprites", "--force"}, folder);
  slow.Join();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(slow.head(), "\x89PNG");
  // Drawn as the second file begins, the first being done.
  EXPECT_TRUE(Holds(run.out, "\r[#######-----------------------]  25%  2/4  tall.pgd")) << run.out;
  EXPECT_TRUE(Holds(run.out, "\r\033[Kdravello: bad.pgd: not a P/ECE picture\r\n")) << run.out;
  EXPECT_TRUE(Holds(run.out,
                    "\r[##############################] 100%  4/4                          \r\n"
                    "3 pictures written next to their files (1 failed)\r\n"))
      << run.out;
  EXPECT_TRUE(ReadPng(Path("tall.png")).readable);
  EXPECT_TRUE(FileExists(Path("sprite.png")));
}

// Quiet means no progress at all, however long the run.
TEST_F(CliFolderTest, QuietRunWritesNoProgress) {
  Put(GreyPgdSample());
  Put("tall.pgd", BuildPgd2(8, 200, PatternLevels(8, 200)));
  Put("bad.pgd", Bytes(30, 7));
  SlowOutput slow(Path("grey.png"), kSlowMs);
  ASSERT_TRUE(slow.made());
  CliRun run = RunCliOnTerminal({"convert", "-q", "grey.pgd", "tall.pgd", "bad.pgd", "--force"}, folder);
  slow.Join();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "dravello: bad.pgd: not a P/ECE picture\r\n");
  EXPECT_TRUE(ReadPng(Path("tall.png")).readable);
}

// Many small files: a run that ends within the delay draws no bar; a longer
// one draws it a few times a second at most, not once a file or a row.
TEST_F(CliFolderTest, RunOfManySmallFilesWritesABoundedAmount) {
  const int files = 2000;
  const Bytes picture = BuildPgd2(16, 16, PatternLevels(16, 16));
  for (int i = 0; i < files; ++i) Put("p" + std::to_string(1000 + i) + ".pgd", picture);
  // 18 files, as a user's folder of them: done at once.
  std::vector<std::string> few = {"convert", "-o", "few/"};
  for (int i = 0; i < 18; ++i) few.push_back("p" + std::to_string(1000 + i) + ".pgd");
  CliRun run = RunCliOnTerminal(few, folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "18 pictures written to few/\r\n");

  ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
  SlowOutput slow(Path("out/p1000.png"), kSlowMs);
  ASSERT_TRUE(slow.made());
  const auto start = std::chrono::steady_clock::now();
  run = RunCliOnTerminal({"convert", folder, "-o", "out/", "--force"}, folder);
  const int64_t elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  slow.Join();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Holds(run.out, "] 100%  2000/2000")) << run.out.substr(0, 400);
  // Each drawing is one "\r[": those along the way, a kProgressIntervalMs
  // apart from kProgressDelayMs on, and the final one.
  const size_t drawings = Count(run.out, "\r[");
  EXPECT_GE(drawings, 2u);
  EXPECT_LE(drawings, static_cast<size_t>((elapsedMs - kProgressDelayMs) / kProgressIntervalMs + 2))
      << elapsedMs << " ms";
  EXPECT_LT(run.out.size(), 100 * drawings + 100);
}

TEST_F(CliFolderTest, NoBarWithoutATerminal) {
  Put("tall.pgd", BuildPgd2(8, 200, PatternLevels(8, 200)));
  Put("bad.pgd", Bytes(30, 7));
  CliRun run = Run({"convert", "-q", "tall.pgd", "bad.pgd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: bad.pgd: not a P/ECE picture\n");
}

}  // namespace
