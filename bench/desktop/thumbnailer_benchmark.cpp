// thumbnailer_benchmark OPEN_ONLY THUMBNAILER SIZE ROUNDS OUTPUT FILE...:
// the thumbnailer's time per file against the bare start of a static
// program that only opens its input, run in turns in the same rounds so
// that both see the same machine. Each run is one process, started and
// waited for as a file manager's thumbnail factory does; the thumbnail is
// removed between runs (untimed), as the factory's output never exists
// before. Prints the median of each per file and their ratio.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Seconds one run of `argv` took; negative when it failed.
double TimeRun(char* const* argv) {
  pid_t child = 0;
  const double start = Now();
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  const double took = Now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: thumbnailer_benchmark OPEN_ONLY THUMBNAILER SIZE ROUNDS OUTPUT FILE...\n");
    return 2;
  }
  const int rounds = atoi(argv[4]);
  char* output = argv[5];
  double bareSum = 0;
  double thumbnailSum = 0;
  printf("%-24s %12s %12s %7s\n", "file", "open only", "thumbnailer", "ratio");
  for (int file = 6; file < argc; ++file) {
    char* bare[] = {argv[1], argv[file], nullptr};
    char side[] = "-s";
    char* thumbnailer[] = {argv[2], side, argv[3], argv[file], output, nullptr};
    std::vector<double> bareTimes;
    std::vector<double> thumbnailTimes;
    for (int round = 0; round < rounds; ++round) {
      const double b = TimeRun(bare);
      const double t = TimeRun(thumbnailer);
      unlink(output);
      if (b < 0 || t < 0) {
        fprintf(stderr, "thumbnailer_benchmark: %s failed\n", argv[file]);
        return 1;
      }
      bareTimes.push_back(b);
      thumbnailTimes.push_back(t);
    }
    const double b = Median(bareTimes);
    const double t = Median(thumbnailTimes);
    bareSum += b;
    thumbnailSum += t;
    std::string name = argv[file];
    name = name.substr(name.find_last_of('/') + 1);
    printf("%-24s %9.3f ms %9.3f ms %6.2fx\n", name.c_str(), b * 1e3, t * 1e3, t / b);
  }
  const int files = argc - 6;
  printf("%-24s %9.3f ms %9.3f ms %6.2fx\n", "per file", bareSum / files * 1e3, thumbnailSum / files * 1e3,
         thumbnailSum / bareSum);
  return 0;
}
