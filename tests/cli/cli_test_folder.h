// A GoogleTest fixture that gives every test its own folder to run the
// converter in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/cli/cli_samples.h"

class CliFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { RemoveScratchFolder(folder); }

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  void Put(const std::string& name, const Bytes& bytes) const { WriteFileBytes(Path(name), bytes); }
  void Put(const Sample& sample) const { Put(sample.fileName, sample.bytes); }
  CliRun Run(const std::vector<std::string>& args) const { return RunCli(args, folder); }

  std::string folder;
};

// `first` followed by `more`.
inline std::vector<std::string> Args(std::vector<std::string> first, const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}
