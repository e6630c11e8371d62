// Converting many files and folders at once: where the outputs go, which
// files a folder stands for, failures that leave the rest converted, and
// files that must not be replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/cli/cli_test_folder.h"

namespace {

// A file that does not start with the PGD magic.
const Bytes kNotAPicture = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 'n',
                            'o', 't', ' ', 'a', ' ', 'P', 'G', 'D', ' ', 'f', 'i', 'l', 'e'};

TEST_F(CliFolderTest, SeveralFilesGoIntoTheOutputFolderWhichIsMadeWhenMissing) {
  const Sample grey = GreyPgdSample();
  const Sample mono = MonoPgdSample();
  const Sample icon = IconSample();
  Put(grey);
  Put(mono);
  Put(icon);
  CliRun run = Run({"convert", "-q", grey.fileName, mono.fileName, icon.fileName, "--icons", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesIn(Path("out")), (std::vector<std::string>{"grey.png", "icon.png", "mono.png"}));
  EXPECT_EQ(ReadPng(Path("out/grey.png")).indices, ExpectedIndices(grey, true));
  EXPECT_EQ(ReadPng(Path("out/mono.png")).indices, ExpectedIndices(mono, true));
  EXPECT_EQ(ReadPng(Path("out/icon.png")).indices, ExpectedIndices(icon, true));
}

struct OutputCase {
  const char* label;
  std::vector<std::string> args;  // after "convert"
  std::string written;            // the file that must be there afterwards
  std::string summary;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }

class OutputName : public CliFolderTest, public ::testing::WithParamInterface<OutputCase> {};

// A name ending in .png or .bmp is one output file; any other name is a
// folder, made with every missing parent when the first picture is written.
TEST_P(OutputName, SaysFileOrFolder) {
  const OutputCase& c = GetParam();
  Put(GreyPgdSample());
  CliRun run = Run(Args({"convert", "grey.pgd"}, c.args));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadPng(Path(c.written)).indices, ExpectedIndices(GreyPgdSample(), true));
  EXPECT_EQ(run.err, c.summary + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputName,
    ::testing::Values(
        OutputCase{"NestedFolder", {"-o", "a/b/c/"}, "a/b/c/grey.png", "1 picture written to a/b/c/"},
        OutputCase{"NameWithoutExtension", {"-o", "out1"}, "out1/grey.png", "1 picture written to out1/"},
        OutputCase{
            "OtherExtension", {"-o", "shots.v2"}, "shots.v2/grey.png", "1 picture written to shots.v2/"},
        OutputCase{"OneFileInNewFolders",
                   {"-o", "x/y/title.png"},
                   "x/y/title.png",
                   "1 picture written to x/y/title.png"},
        OutputCase{"NextToItsFile", {}, "grey.png", "1 picture written next to their files"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.label); });

// The folder is made only once a picture is written into it.
TEST_F(CliFolderTest, ARunThatWritesNothingMakesNoFolder) {
  Put("notes.pgd", kNotAPicture);
  CliRun run = Run({"convert", "notes.pgd", "-o", "out/"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: notes.pgd: not a P/ECE picture\n");
  EXPECT_FALSE(FileExists(Path("out")));
}

// With -r a folder stands for its sub-folders' pictures and packs too, and
// each output keeps its sub-folder under -o; without it they are left out.
TEST_F(CliFolderTest, RecursiveKeepsTheSubFolders) {
  const Sample grey = GreyPgdSample();
  ASSERT_EQ(mkdir(Path("game").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(Path("game/maps").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(Path("game/maps/old").c_str(), 0777), 0);
  Put("game/title.pgd", grey.bytes);
  Put("game/maps/field.pgd", grey.bytes);
  Put("game/maps/old/field.pgd", grey.bytes);

  CliRun run = Run({"convert", "-r", "game", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "3 pictures written to out/\n");
  EXPECT_EQ(FilesIn(Path("out")), (std::vector<std::string>{"maps", "title.png"}));
  EXPECT_EQ(FilesIn(Path("out/maps")), (std::vector<std::string>{"field.png", "old"}));
  EXPECT_TRUE(ReadPng(Path("out/maps/old/field.png")).readable);

  run = Run({"info", "--recursive", "game"});
  EXPECT_EQ(run.out,
            "game/maps/field.pgd: PGD 16x5, 2-bit, unmasked\n"
            "game/maps/old/field.pgd: PGD 16x5, 2-bit, unmasked\n"
            "game/title.pgd: PGD 16x5, 2-bit, unmasked\n");

  run = Run({"convert", "game", "-o", "flat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(Path("flat")), (std::vector<std::string>{"title.png"}));
}

TEST_F(CliFolderTest, WithoutOutputEachPictureGoesNextToItsSource) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
  const Sample grey = GreyPgdSample();
  Put("sub/" + grey.fileName, grey.bytes);
  Put("top.pgd", grey.bytes);
  CliRun run = Run({"convert", "-q", "sub/grey.pgd", "top.pgd"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadPng(Path("sub/grey.png")).indices, ExpectedIndices(grey, true));
  EXPECT_EQ(ReadPng(Path("top.png")).indices, ExpectedIndices(grey, true));

  run = Run({"convert", "-q", "--format", "bmp", "top.pgd"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBmp(Path("top.bmp")).indices, ExpectedIndices(grey, true));
}

struct FolderCase {
  const char* label;
  std::vector<std::string> options;
  std::vector<std::string> written;  // outputs the folder must hold afterwards
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }

class FolderArgument : public CliFolderTest, public ::testing::WithParamInterface<FolderCase> {};

// A folder stands for the files in it with an extension of the plug-in's
// filter, in any case; other files and subfolders are left alone.
TEST_P(FolderArgument, ConvertsThePictureFilesTheSettingsRecognise) {
  const FolderCase& c = GetParam();
  ASSERT_EQ(mkdir(Path("assets").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(Path("assets/deeper").c_str(), 0777), 0);
  Put("assets/grey.pgd", GreyPgdSample().bytes);
  Put("assets/LOUD.PGD", MonoPgdSample().bytes);
  Put("assets/icon.pid", IconSample().bytes);
  Put("assets/sprite.Psp", SpriteSample().bytes);
  Put("assets/notes.txt", kNotAPicture);
  Put("assets/deeper/inner.pgd", GreyPgdSample().bytes);
  CliRun run = Run(Args({"convert", "-q", "assets", "-o", "out"}, c.options));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesIn(Path("out")), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FolderArgument,
    ::testing::Values(
        FolderCase{"PgdOnly", {}, {"LOUD.png", "grey.png"}},
        FolderCase{"WithIcons", {"--icons"}, {"LOUD.png", "grey.png", "icon.png"}},
        FolderCase{"WithSprites", {"--sprites"}, {"LOUD.png", "grey.png", "sprite.png"}},
        FolderCase{"WithBoth", {"--icons", "--sprites"}, {"LOUD.png", "grey.png", "icon.png", "sprite.png"}},
        FolderCase{"AsBmp", {"-f", "bmp"}, {"LOUD.bmp", "grey.bmp"}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.label); });

TEST_F(CliFolderTest, FolderWithoutOutputWritesBesideItsPictures) {
  ASSERT_EQ(mkdir(Path("assets").c_str(), 0777), 0);
  Put("assets/grey.pgd", GreyPgdSample().bytes);
  CliRun run = Run({"convert", "-q", "assets"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(Path("assets")), (std::vector<std::string>{"grey.pgd", "grey.png"}));
}

struct BadInput {
  const char* label;
  std::string name;
  Bytes bytes;
  std::vector<std::string> options;
  std::string message;  // the whole line on stderr
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.label; }

Bytes WrongSizeField() {
  PgdFields fields;
  fields.fileSize = 99;
  return BuildPgdBytes(fields, Bytes(2, 0));
}

class BadFile : public CliFolderTest, public ::testing::WithParamInterface<BadInput> {};

// One clear line for the file that fails; the pictures around it are still
// converted and the exit status tells that something failed.
TEST_P(BadFile, IsReportedAndTheOthersAreConverted) {
  const BadInput& c = GetParam();
  const Sample grey = GreyPgdSample();
  Put("first.pgd", grey.bytes);
  Put("last.pgd", grey.bytes);
  if (c.name == "pipe.pgd") {
    ASSERT_EQ(mkfifo(Path(c.name).c_str(), 0666), 0);
  } else if (c.name == "empty-folder") {
    ASSERT_EQ(mkdir(Path(c.name).c_str(), 0777), 0);
  } else if (c.name != "missing.pgd") {
    Put(c.name, c.bytes);
  }
  CliRun run = Run(Args({"convert", "-q", "first.pgd", c.name, "last.pgd", "-o", "out"}, c.options));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, c.message + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FilesIn(Path("out")), (std::vector<std::string>{"first.png", "last.png"}));
  EXPECT_EQ(ReadPng(Path("out/last.png")).indices, ExpectedIndices(grey, true));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadFile,
    ::testing::Values(
        BadInput{"Text", "notes.pgd", kNotAPicture, {}, "dravello: notes.pgd: not a P/ECE picture"},
        BadInput{
            "SizeFieldWrong", "wrong.pgd", WrongSizeField(), {}, "dravello: wrong.pgd: not a P/ECE picture"},
        BadInput{"IconWithoutOption",
                 "icon.pid",
                 IconSample().bytes,
                 {},
                 "dravello: icon.pid: not a P/ECE picture"},
        BadInput{"EmptyFile", "empty.psp", {}, {}, "dravello: empty.psp: not a P/ECE picture"},
        BadInput{
            "EmptyFileAsSprite", "empty.psp", {}, {"--sprites"}, "dravello: empty.psp: not a P/ECE picture"},
        BadInput{"Missing",
                 "missing.pgd",
                 {},
                 {},
                 "dravello: missing.pgd: cannot be read: No such file or directory"},
        BadInput{"Pipe", "pipe.pgd", {}, {}, "dravello: pipe.pgd: cannot be read: not a regular file"},
        BadInput{"FolderWithoutPictures",
                 "empty-folder",
                 {},
                 {},
                 "dravello: empty-folder: holds no picture files (*.pgd; *.pid with --icons, *.psp with "
                 "--sprites) or packs"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.label); });

TEST_F(CliFolderTest, ExistingFilesAreKeptUnlessForced) {
  const Sample grey = GreyPgdSample();
  Put(grey);
  Put("other.pgd", grey.bytes);
  const Bytes keep = {'k', 'e', 'e', 'p'};
  Put("grey.png", keep);
  Put("named.bmp", keep);

  // A file already there is skipped, and the summary says how to replace it.
  CliRun run = Run({"convert", "grey.pgd", "other.pgd"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "1 picture written next to their files (1 skipped: already there; use --force)\n");
  EXPECT_EQ(ReadFileBytes(Path("grey.png")), keep);
  EXPECT_TRUE(ReadPng(Path("other.png")).readable) << "the other picture is still converted";

  run = Run({"convert", "grey.pgd", "-o", "named.bmp"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "0 pictures written to named.bmp (1 skipped: already there; use --force)\n");
  EXPECT_EQ(ReadFileBytes(Path("named.bmp")), keep);

  run = Run({"convert", "-q", "grey.pgd", "--force"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadPng(Path("grey.png")).indices, ExpectedIndices(grey, true));
  run = Run({"convert", "-q", "grey.pgd", "-o", "named.bmp", "--force"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBmp(Path("named.bmp")).indices, ExpectedIndices(grey, true));
}

struct CollisionCase {
  const char* label;
  std::vector<std::string> inputs;  // grey.pgd's bytes, or icon.pid's for .pid files
  std::vector<std::string> options;
  std::string folder;                // where the outputs land
  std::vector<std::string> written;  // the PNG files there, sorted
  std::vector<std::string> sources;  // the input each of them shows
};

void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.label; }

class CollidingNames : public CliFolderTest, public ::testing::WithParamInterface<CollisionCase> {};

// Inputs that would get the same output name are all converted, even with
// --force none replacing another: where stems collide the names keep the
// input's extension, and equal names are numbered.
TEST_P(CollidingNames, AllGetTheirOwnOutput) {
  const CollisionCase& c = GetParam();
  ASSERT_EQ(mkdir(Path("a").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(Path("b").c_str(), 0777), 0);
  for (const std::string& input : c.inputs) {
    const bool icon = input.size() > 4 && input.compare(input.size() - 4, 4, ".pid") == 0;
    Put(input, icon ? IconSample().bytes : GreyPgdSample().bytes);
  }
  CliRun run = Run(Args(Args({"convert", "-q", "--icons", "--force"}, c.options), c.inputs));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> pngs;
  for (const std::string& name : FilesIn(Path(c.folder))) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) pngs.push_back(name);
  }
  EXPECT_EQ(pngs, c.written);
  for (size_t i = 0; i < c.written.size() && i < c.sources.size(); ++i) {
    const Sample shown = c.sources[i] == "icon" ? IconSample() : GreyPgdSample();
    EXPECT_EQ(ReadPng(Path(c.folder + "/" + c.written[i])).indices, ExpectedIndices(shown, true))
        << c.written[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, CollidingNames,
    ::testing::Values(
        CollisionCase{"StemsCollideInTheOutputFolder",
                      {"kamyu.pgd", "kamyu.pid", "other.pgd"},
                      {"-o", "out"},
                      "out",
                      {"kamyu.pgd.png", "kamyu.pid.png", "other.png"},
                      {"grey", "icon", "grey"}},
        CollisionCase{"StemsCollideBesideTheirSources",
                      {"a/kamyu.pid", "a/kamyu.pgd", "b/kamyu.pgd"},
                      {},
                      "a",
                      {"kamyu.pgd.png", "kamyu.pid.png"},
                      {"grey", "icon"}},
        CollisionCase{
            "AloneInItsFolderKeepsItsStem", {"a/kamyu.pid", "b/kamyu.pgd"}, {}, "b", {"kamyu.png"}, {"grey"}},
        CollisionCase{"SameNameFromTwoFoldersIsNumbered",
                      {"a/kamyu.pgd", "b/kamyu.pgd", "b/kamyu.pid"},
                      {"-o", "out"},
                      "out",
                      {"kamyu.pgd.png", "kamyu.pgd~2.png", "kamyu.pid.png"},
                      {"grey", "grey", "icon"}},
        CollisionCase{"NumbersSkipNamesInUse",
                      {"a/x.pgd", "b/x.pgd", "x.pgd~2"},
                      {"-o", "out"},
                      "out",
                      {"x.pgd.png", "x.pgd~2.png", "x.pgd~3.png"},
                      {"grey", "grey", "grey"}}),
    [](const ::testing::TestParamInfo<CollisionCase>& info) { return std::string(info.param.label); });

// An icon after a masked picture in one run: the icon's BMP must be the same
// bytes as when it is converted alone (no colour left over in entry 4).
TEST_F(CliFolderTest, EachFileIsConvertedAsIfAlone) {
  Put(MaskedPgdSample());
  Put(IconSample());
  ASSERT_EQ(
      Run({"convert", "-q", "masked.pgd", "icon.pid", "--icons", "-t", "FF00FF", "-f", "bmp", "-o", "run/"})
          .status,
      0);
  ASSERT_EQ(Run({"convert", "-q", "icon.pid", "--icons", "-t", "FF00FF", "-f", "bmp", "-o", "alone/"}).status,
            0);
  EXPECT_TRUE(ReadBmp(Path("run/masked.bmp")).palette[4] == Rgb({255, 0, 255}));
  EXPECT_TRUE(ReadBmp(Path("run/icon.bmp")).palette[4] == Rgb({0, 0, 0}));
  EXPECT_EQ(ReadFileBytes(Path("run/icon.bmp")), ReadFileBytes(Path("alone/icon.bmp")));
}

// A folder that cannot be made or written gets one line, and the run stops
// there rather than failing once for every picture.
TEST_F(CliFolderTest, AnOutputFolderThatCannotBeMadeGivesOneLineAndStops) {
  Put(GreyPgdSample());
  Put("second.pgd", GreyPgdSample().bytes);
  CliRun run = Run({"convert", "grey.pgd", "second.pgd", "-o", "grey.pgd/out/"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: grey.pgd/out/: cannot create the folder: Not a directory\n");
}

TEST_F(CliFolderTest, SeveralPicturesNeedAFolderAsOutput) {
  Put(GreyPgdSample());
  Put("second.pgd", GreyPgdSample().bytes);
  Put("taken.png", Bytes{'x'});
  CliRun run = Run({"convert", "-q", "grey.pgd", "second.pgd", "-o", "taken.png"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "dravello: -o must name a folder when several pictures are converted, and 'taken.png' is a file\n");
  EXPECT_EQ(ReadFileBytes(Path("taken.png")), Bytes{'x'});
  EXPECT_FALSE(FileExists(Path("grey.png")));
}

}  // namespace
