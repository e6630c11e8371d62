/*
 * Launches a program as a child process, collects what it prints, and provides small file helpers
 * for the tests around it. RunCli puts the program's path in front and hands over to RunCommand,
 * which uses two pipes, while RunCliOnTerminal forks onto a pseudo-terminal. Both then go through
 * Finish, which drains the output before it reaps the child. A status of -1 with empty text also
 * stands for a run that could not be started.
 */
#include "tests/cli/cli_runner.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

// Every run gets this long before the test gives up on it.
const int kRunLimitMs = 60000;

// The result borrows the characters of `args`, so `args` must outlive it and stay unchanged. The
// closing null is what ends the list for execv.
std::vector<char*> ArgumentVector(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(DRAVELLO_CLI));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int WaitForExit(pid_t pid) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // Exit codes lie in 0 to 255, so -1 cannot be mistaken for one; death by a signal ends up here
  // too.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// Reads from the descriptors until both are closed; false when the time
// limit came first.
bool Drain(int fds[2], std::string* texts[2]) {
  // A descriptor of -1 counts as closed from the start, which is how the terminal run passes a
  // single stream.
  bool open[2] = {fds[0] >= 0, fds[1] >= 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunLimitMs);
  while (open[0] || open[1]) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd polled[2];
    int count = 0;
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (!open[i]) continue;
      polled[count].fd = fds[i];
      polled[count].events = POLLIN;
      // Maps the poll slot back to its stream: once stdout has closed, stderr sits in slot 0 and
      // which[0] is 1.
      which[count++] = i;
    }
    // The short wait brings the loop back to the deadline check about every 100 ms even when the
    // child stays silent.
    int ready = poll(polled, count, 100);
    if (ready <= 0) continue;
    for (int n = 0; n < count; ++n) {
      // A hang-up without data also sets revents, and the read below then reports the end of the
      // stream.
      if (polled[n].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(polled[n].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[which[n]]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        open[which[n]] = false;  // end of file, or EIO once a terminal's child is gone
      }
    }
  }
  return true;
}

// Collects the output of `pid` and its exit status; a run past the time
// limit is killed and counts as not exited.
int Finish(pid_t pid, int fds[2], std::string* texts[2]) {
  // Draining comes before waiting, because a child facing a full pipe blocks in its write and
  // would never exit.
  if (!Drain(fds, texts)) {
    kill(pid, SIGKILL);
    WaitForExit(pid);
    return -1;
  }
  return WaitForExit(pid);
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> command = {DRAVELLO_CLI};
  command.insert(command.end(), args.begin(), args.end());
  return RunCommand(command, cwd);
}

CliRun RunCommand(const std::vector<std::string>& command, const std::string& cwd) {
  CliRun run{-1, "", ""};
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the new program; the copies made by dup2 do
  // not inherit that flag and survive.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends, or the reads would never see end of file and each run
  // would last until the time limit.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned == 0) {
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* texts[2] = {&run.out, &run.err};
    run.status = Finish(pid, fds, texts);
  }
  close(outPipe[0]);
  close(errPipe[0]);
  return run;
}

CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::string& cwd) {
  CliRun run{-1, "", ""};
  // Built before the fork, so that the child has only to change folder and exec.
  std::vector<char*> argv = ArgumentVector(args);
  int terminal = -1;
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(DRAVELLO_CLI, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  int fds[2] = {terminal, -1};
  std::string ignored;
  std::string* texts[2] = {&run.out, &ignored};
  run.status = Finish(pid, fds, texts);
  close(terminal);
  return run;
}

std::string MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dravello-cli-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return std::string();
  return std::string(name.data());
}

void RemoveScratchFolder(const std::string& folder) {
  std::error_code ignored;
  // An empty name means that creation failed, so there is nothing to remove. The error code keeps
  // a failed removal from throwing.
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  struct stat info;
  // lstat looks at a link itself, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
