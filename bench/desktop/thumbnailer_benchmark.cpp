// thumbnailer_benchmark OPEN_ONLY SIZE ROUNDS OUTPUT THUMBNAILER... -- FILE...:
// each thumbnailer's time per file against the bare start of a static
// program that only opens its input, run in turns in the same rounds so
// that all see the same machine (several thumbnailers: builds linked in
// different ways, say). Each run is one process, started and waited for as
// a file manager's thumbnail factory does; the thumbnail is removed between
// runs (untimed), as the factory's output never exists before. Prints the
// median of each per file, and each thumbnailer's ratio to the bare start.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

std::string BaseName(const char* path) {
  const std::string name = path;
  return name.substr(name.find_last_of('/') + 1);
}

// One row of the table: the bare start, then each thumbnailer's time and
// ratio.
void PrintRow(const std::string& label, double bare, const std::vector<double>& times) {
  printf("%-16s %9.3f ms", label.c_str(), bare * 1e3);
  for (double t : times) printf(" %9.3f ms %5.2fx", t * 1e3, t / bare);
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int separator = 5;
  while (separator < argc && strcmp(argv[separator], "--") != 0) ++separator;
  if (argc < 8 || separator == 5 || separator + 1 >= argc) {
    fprintf(stderr, "usage: thumbnailer_benchmark OPEN_ONLY SIZE ROUNDS OUTPUT THUMBNAILER... -- FILE...\n");
    return 2;
  }
  const int rounds = atoi(argv[3]);
  char* output = argv[4];
  const int programs = separator - 5;
  double bareSum = 0;
  std::vector<double> sums(programs, 0);
  printf("%-16s %12s", "file", "open only");
  for (int p = 0; p < programs; ++p) printf(" %19s", BaseName(argv[5 + p]).substr(0, 19).c_str());
  printf("\n");
  for (int file = separator + 1; file < argc; ++file) {
    char* bare[] = {argv[1], argv[file], nullptr};
    char side[] = "-s";
    std::vector<double> bareTimes;
    std::vector<std::vector<double>> times(programs);
    for (int round = 0; round < rounds; ++round) {
      const double b = TimeRun(bare);
      if (b < 0) {
        fprintf(stderr, "thumbnailer_benchmark: %s could not be opened\n", argv[file]);
        return 1;
      }
      bareTimes.push_back(b);
      for (int p = 0; p < programs; ++p) {
        char* thumbnailer[] = {argv[5 + p], side, argv[2], argv[file], output, nullptr};
        const double t = TimeRun(thumbnailer);
        unlink(output);
        if (t < 0) {
          fprintf(stderr, "thumbnailer_benchmark: %s failed on %s\n", argv[5 + p], argv[file]);
          return 1;
        }
        times[p].push_back(t);
      }
    }
    const double b = Median(bareTimes);
    bareSum += b;
    std::vector<double> medians;
    for (int p = 0; p < programs; ++p) {
      medians.push_back(Median(times[p]));
      sums[p] += medians.back();
    }
    PrintRow(BaseName(argv[file]), b, medians);
  }
  const int files = argc - separator - 1;
  for (double& sum : sums) sum /= files;
  PrintRow("per file", bareSum / files, sums);
  return 0;
}
