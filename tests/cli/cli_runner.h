// Running the built dravello program the way a user would, and looking at
// what it leaves behind.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct CliRun {
  int status;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs dravello with `args` in folder `cwd`, stdout and stderr on pipes.
CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd);

// Runs `command` (a program found on PATH and its arguments) the same way.
CliRun RunCommand(const std::vector<std::string>& command, const std::string& cwd);

// Runs dravello with stdout and stderr on one pseudo-terminal and returns
// everything it wrote there (in `out`).
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& cwd);

// A fresh empty folder for one test, removed by RemoveScratchFolder.
std::string MakeScratchFolder();
void RemoveScratchFolder(const std::string& folder);

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// The names of everything in `folder`, sorted.
std::vector<std::string> FilesIn(const std::string& folder);
