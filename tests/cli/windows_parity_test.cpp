// The Windows converter against the native one: the same command line over
// the same files must leave the same files byte for byte, print the same
// stdout and stderr and end with the same status. The Windows programs come
// in DRAVELLO_WINDOWS_CONVERTERS (paths separated by ':') and run through
// `wine` in the caller's Wine environment (tools/test-cli.sh sets it up);
// without them every test is skipped.
//
// Under Wine a 32-bit program ends with status 0 and no output at all when
// Wine cannot run it, so a case counts only when the native run left
// something to compare.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/artwork_files.h"
#include "tests/cli/cli_runner.h"
#include "tests/cli/cli_samples.h"
#include "tests/fixtures/pack_builder.h"

namespace {

namespace fs = std::filesystem;

struct ParityCase {
  const char* label;
  std::vector<std::string> args;
  // The command line as a Windows user types it, when it differs.
  std::vector<std::string> windowsArgs;
  // Whether stdout and stderr must match too; a path a message repeats is
  // spelt as it was given.
  bool sameText;
};

void PrintTo(const ParityCase& c, std::ostream* os) { *os << c.label; }

const ParityCase kCases[] = {
    {"OnePgdBesideItself", {"convert", "grey.pgd"}, {}, true},
    {"OneBmpFile", {"convert", "masked.pgd", "-o", "masked.bmp"}, {}, true},
    {"LargePngInPieces", {"convert", "large.pgd", "-o", "large.png"}, {}, true},
    {"FolderOfEveryKind", {"convert", "pictures", "--icons", "--sprites", "-o", "out"}, {}, true},
    {"FolderToBmpWithOptions",
     {"convert", "pictures", "--icons", "--sprites", "-f", "bmp", "--no-invert", "-t", "FF00FF", "-o",
      "bmp/"},
     {},
     true},
    {"TransparentPng",
     {"convert", "masked.pgd", "sprite.psp", "--sprites", "--png-transparency", "-o", "clear"},
     {},
     true},
    {"PicturesInPacks", {"convert", "game.par", "pko.dat", "--icons", "--sprites", "-o", "packs"}, {}, true},
    {"Info", {"info", "pictures", "game.par", "pko.dat", "--icons", "--sprites"}, {}, true},
    {"Extract", {"extract", "game.par", "pko.dat", "-o", "entries"}, {}, true},
    {"NamesOutsideTheCodePage",
     {"convert", "\xea\xb7\xb8\xeb\xa6\xbc.pgd", "\xf0\x9f\x8e\xae.pid", "--icons", "-o",
      "\xec\xb6\x9c\xeb\xa0\xa5"},
     {},
     true},
    {"FolderOutsideTheCodePage",
     {"convert", "\xec\x82\xac\xec\xa7\x84", "-o", "\xea\xb2\xb0\xea\xb3\xbc/\xf0\x9f\x8e\xae/"},
     {},
     true},
    {"InfoOutsideTheCodePage",
     {"info", "\xec\x82\xac\xec\xa7\x84", "\xf0\x9f\x8e\xae.pid", "--icons"},
     {},
     true},
    {"Failures", {"convert", "missing.pgd", "notes.txt", "grey.pgd", "-o", "failed"}, {}, true},
    {"OutputThere", {"convert", "grey.pgd", "-o", "taken.png"}, {}, true},
    {"RecursiveWithSubFolders", {"convert", "-r", "pictures", "--icons", "-o", "tree"}, {}, true},
    {"QuietExtractOfOnePack", {"extract", "-q", "game.par", "-o", "quiet"}, {}, true},
    {"Help", {"--help"}, {}, true},
    {"EncodeFromPngAndBmp", {"encode", "art.png", "art.bmp", "-o", "encoded"}, {}, true},
    {"EncodeRefusalsAndWarning",
     {"encode", "art.png", "grey.pgd", "--kind", "pid", "--strict", "-o", "refused"},
     {},
     true},
    {"PackInCodePage932",
     {"pack", "grey.pgd", "\xe7\x94\xbb\xe5\x83\x8f.txt", "notes.txt", "-o", "new.par"},
     {},
     true},
    {"PackFolderAsFpk", {"pack", "pictures", "-o", "pictures.fpk", "--method", "lzss"}, {}, true},
    {"PackNameOutsideTheCodePage", {"pack", "\xf0\x9f\x8e\xae.pid", "-o", "refused.par"}, {}, true},
    {"BackslashesOnWindows",
     {"convert", "pictures/grey.pgd", "-o", "nested/deeper/"},
     {"convert", "pictures\\grey.pgd", "-o", "nested\\deeper\\"},
     false},
};

void Put(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  WriteFileBytes(path.string(), bytes);
}

// The files every case starts from.
void MakeInputs(const fs::path& folder) {
  for (const Sample& sample : EverySample()) {
    Put(folder / sample.fileName, sample.bytes);
    Put(folder / "pictures" / sample.fileName, sample.bytes);
  }
  Put(folder / "pictures" / "more" / "deeper.pgd", MonoPgdSample().bytes);
  Put(folder / "large.pgd", LargeMaskedPgdSample().bytes);
  Put(folder / "pictures" / "more" / "\xea\xb9\x8a\xec\x9d\x80" / "\xf0\x9f\x8e\xae.pid", IconSample().bytes);
  std::vector<PackFileSpec> entries;
  for (const Sample& sample : EverySample()) entries.push_back({sample.fileName, sample.bytes, PackLzss});
  entries.push_back({"notes.txt", {'h', 'i', '\n'}, PackZlib});
  Put(folder / "game.par", BuildPack(PackPar, entries));
  Put(folder / "pko.dat", BuildPack(PackPva, entries));
  Put(folder / "notes.txt", {'n', 'o', 't', 'e', 's', '\n'});
  Put(folder / "taken.png", {'x'});
  // Artwork with a transparent pixel and a grey between the levels.
  ArtworkPixels art = ArtworkOfLevels(16, 8, PatternLevels(16, 8, 5, 3), kArtGreen);
  art.pixels[3] = {100, 100, 100, 255};
  Put(folder / "art.png", MakeArtworkFile(art, kPngRgb));
  Put(folder / "art.bmp", MakeArtworkFile(art, kBmp8));
  Put(folder / "\xe7\x94\xbb\xe5\x83\x8f.txt", {'g', 'a', 'z', 'o', '\n'});  // 画像.txt
  // Korean and an emoji: outside code page 932 and, for the emoji, outside
  // the 16-bit range of UTF-16.
  Put(folder / "\xea\xb7\xb8\xeb\xa6\xbc.pgd", GreyPgdSample().bytes);
  Put(folder / "\xf0\x9f\x8e\xae.pid", IconSample().bytes);
  Put(folder / "\xec\x82\xac\xec\xa7\x84" / "\xea\xb3\xa0\xec\x96\x91\xec\x9d\xb4.pgd",
      MaskedPgdSample().bytes);
  Put(folder / "\xec\x82\xac\xec\xa7\x84" / "\xf0\x9f\x90\x88.pgd", MonoPgdSample().bytes);
}

// Every file and folder under `folder`, by relative path; a folder's
// content is "/".
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).generic_string();
    if (entry.is_directory()) {
      tree[name] = "/";
    } else {
      const Bytes bytes = ReadFileBytes(entry.path().string());
      tree[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return tree;
}

// The differences between two trees, one line each.
std::string TreeDifferences(const std::map<std::string, std::string>& native,
                            const std::map<std::string, std::string>& windows) {
  std::string lines;
  for (const auto& [name, content] : native) {
    auto other = windows.find(name);
    if (other == windows.end()) {
      lines += "  missing on Windows: " + name + "\n";
    } else if (other->second != content) {
      lines += "  differs: " + name + " (" + std::to_string(content.size()) + " bytes natively, " +
               std::to_string(other->second.size()) + " on Windows)\n";
    }
  }
  for (const auto& [name, content] : windows) {
    if (native.count(name) == 0) lines += "  only on Windows: " + name + "\n";
  }
  return lines;
}

std::vector<std::string> WindowsConverters() {
  std::vector<std::string> programs;
  const char* list = getenv("DRAVELLO_WINDOWS_CONVERTERS");
  std::string rest = list != nullptr ? list : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    if (colon != 0) programs.push_back(rest.substr(0, colon));
    if (colon == std::string::npos) break;
    rest = rest.substr(colon + 1);
  }
  return programs;
}

class WindowsParity : public ::testing::TestWithParam<ParityCase> {
 protected:
  void SetUp() override {
    programs = WindowsConverters();
    if (programs.empty()) GTEST_SKIP() << "DRAVELLO_WINDOWS_CONVERTERS names no Windows converter";
    scratch = MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
  }
  void TearDown() override { RemoveScratchFolder(scratch); }

  // A fresh copy of the inputs in `name` under the scratch folder.
  std::string Inputs(const std::string& name) const {
    const fs::path folder = fs::path(scratch) / name;
    MakeInputs(folder);
    return folder.string();
  }

  std::vector<std::string> programs;
  std::string scratch;
};

TEST_P(WindowsParity, SameFilesAndTexts) {
  const ParityCase& c = GetParam();
  const std::string nativeFolder = Inputs("native");
  const auto before = Tree(nativeFolder);
  const CliRun native = RunCli(c.args, nativeFolder);
  const auto nativeTree = Tree(nativeFolder);
  ASSERT_NE(native.status, -1);
  ASSERT_TRUE(nativeTree != before || !native.out.empty() || !native.err.empty())
      << "the native run left nothing to compare";

  for (size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(programs[i]);
    const std::string folder = Inputs("windows" + std::to_string(i));
    std::vector<std::string> command = {"wine", programs[i]};
    const std::vector<std::string>& args = c.windowsArgs.empty() ? c.args : c.windowsArgs;
    command.insert(command.end(), args.begin(), args.end());
    const CliRun windows = RunCommand(command, folder);
    EXPECT_EQ(windows.status, native.status) << windows.err;
    if (c.sameText) {
      EXPECT_EQ(windows.out, native.out);
      EXPECT_EQ(windows.err, native.err);
    }
    const std::string differences = TreeDifferences(nativeTree, Tree(folder));
    EXPECT_TRUE(differences.empty()) << "the files left differ:\n" << differences;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsParity, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParityCase>& info) { return info.param.label; });

}  // namespace
