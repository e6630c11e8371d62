// The converter's words for the core's results: one place for every reason
// a picture, a pack or an entry could not be done.
#pragma once

#include <stdint.h>

#include <string>

#include "artwork/artwork_encoder.h"
#include "artwork/artwork_reader.h"
#include "cli/cli_options.h"
#include "formats/picture_encoder.h"

// What is wrong with the command line.
std::string NoCommandGiven();
std::string UnknownCommand(const std::string& command);
std::string UnknownOption(const std::string& name);
std::string OptionNeedsValue(const std::string& name);
std::string OptionTakesNoValue(const std::string& name);
// `commands`: the commands it serves, as the options table lists them.
std::string OptionOnlyFor(const std::string& name, const char* commands);
std::string OptionNeedsName(const std::string& name);
// `choices`: as the options table writes them, "auto|on|off".
std::string UnknownChoice(const char* noun, const std::string& value, const char* choices);
std::string DepthNotAChoice(const std::string& value, const char* choices);
std::string BadColour(const std::string& value);
std::string NoFilesGiven();
std::string ExtractNeedsOutput();
std::string PackNeedsOutput();
std::string TransparencyNeedsPng();
// The lines for a wrong command line, `problem` one of the above.
std::string UsageErrorLines(const std::string& problem);

// Where -o does not fit the outputs: a folder is needed and `bare` is a
// file (`extension`: encode's one-file endings); one file is named and
// several outputs are made (`exists`: the file is there already); the name's
// format is not --format's, or its kind not --kind's.
std::string OutputFolderIsFile(CliCommand command, const std::string& bare, const std::string& extension);
std::string OneFileForSeveral(CliCommand command, const std::string& output, bool exists);
std::string FormatAgainstName(const std::string& output, const char* format);
// An encode -o whose ending names one kind (`named`) and --kind another.
std::string KindAgainstName(const std::string& output, EncodeKind named, EncodeKind given);
// Where outputs went when no -o was given.
std::string OutputsBesideTheirFiles();

// Why an output cannot be written, in the system's `words`: its folder
// cannot be made, or takes no files, or the file itself cannot be written.
std::string CannotMakeFolder(const std::string& words);
std::string FolderTakesNoFiles(const std::string& words);
std::string CannotWrite(const std::string& path, const std::string& words);

// The summary line of a run: "13 pictures written to out/ (2 skipped:
// already there; use --force)"; `noun` is what one output is ("picture",
// "entry"), `place` where they went (OutputPlace).
std::string OutputSummary(int written, int skipped, int failed, const std::string& noun,
                          const std::string& place);

// A pack named on the command line among whose entries no picture is.
std::string HoldsNoPictures();

// One line on stderr for a problem of the whole run: "dravello: PROBLEM".
std::string ProblemLine(const std::string& problem);
// One line on stderr for `name` that failed: "dravello: NAME: REASON".
std::string FailureLine(const std::string& name, const std::string& reason);

// Why a file or a folder cannot be read, in the system's `words`.
std::string CannotRead(const std::string& words);
// A folder named that holds nothing to work on.
std::string FolderHoldsNothing(bool packsOnly, bool recursive);

// Why a file or an entry is no picture the converter can convert
// (a PictureResult of the decoding layer).
std::string PictureFailure(int pictureResult);

// Why a file is no readable pack (a result of the pack reader's table;
// kPackOutOfMemory when its records find no room).
std::string PackFailure(int packResult);

// Why one entry of a pack cannot be had (a result of the pack reader's
// decoding; kPackOutOfMemory when its block finds no room).
std::string EntryFailure(int packResult);

// Why a picture of `shape` cannot be encoded (a result of the picture
// encoder); `where` is the pixel a transparency refusal names.
std::string EncodeFailure(int encodeResult, const PictureShape& shape, PixelPosition where);

// Encode's choices that do not go together: --mask on with --depth 1;
// --depth 1 or --mask for an icon or a sprite (`kind`).
std::string MaskNeedsTwoBits();
std::string DepthIsForPgd(ImageKind kind);
std::string MaskIsForPgd(ImageKind kind);
// A transparent pixel at `where` in a picture of `kind` that has no room for
// it (an icon; a 2-bit PGD without its mask plane).
std::string TransparencyRefused(PixelPosition where, ImageKind kind);
// `count` greys between the four levels, the first at `where`: refused
// with --strict, else a warning line for `input`.
std::string OffLevelGreysRefused(uint64_t count, PixelPosition where);
std::string OffLevelGreysWarning(const std::string& input, uint64_t count, PixelPosition where);
// The pixels of `input` that the colour rule made transparent because their
// colour is not grey: one colour (the transparent colour artists draw with)
// as a note, "1,200 pixels of #00ff00 made transparent (not grey)"; several
// as a warning. Empty when there are none; `quiet` leaves out the note.
std::string NotGreyNotice(const std::string& input, const ArtworkLevels& levels, bool quiet);
// The greys a 1-bit picture of `input` merged into black (levels.mergedGreys);
// empty when there are none.
std::string MergedGreysWarning(const std::string& input, const ArtworkLevels& levels);
// "1,200".
std::string CountText(uint64_t count);

// A file named for extract that is no pack.
std::string NotAPack();

// Why pack cannot pack what it is given, or write the pack: a folder with
// no files; a file name (`name`) that code page 932 cannot write, or that is
// packed already from `earlier`; the pack there already or not writable
// (the system's `words`); an -o that tells no kind of pack.
std::string HoldsNoFilesToPack();
std::string NameNotInCodePage932(const std::string& name);
std::string EntryPackedTwice(const std::string& name, const std::string& earlier);
std::string PackAlreadyThere();
std::string PackCannotBeWritten(const std::string& words);
std::string PackNameTellsNoKind(const std::string& output);
// "3 entries packed into game.par (1234 bytes)".
std::string PackSummary(uint64_t entries, const std::string& pack, uint64_t bytes);

// Why `name` (`nameBytes` bytes in code page 932) cannot be an entry name (a
// result of CheckPackName); empty when it can.
std::string PackNameFailure(int packWriteResult, const std::string& name, uint64_t nameBytes);

// Why a pack cannot be written (a result of the pack writer).
std::string PackWriteFailure(int packWriteResult);

// Why artwork cannot be read: a PNG file that libpng stopped on, one whose
// data cannot hold the rows its header promises, a BMP file ReadBmpLayout
// refused, a side too large, a file that is neither.
std::string ArtworkReadFailure(const ArtworkFailure& failure);

// Why the artwork's levels cannot be the picture the choices ask for.
std::string ArtworkRefusal(const ArtworkEncoding& encoding, const ArtworkLevels& levels);

// A picture with a side beyond what the handheld's formats hold.
std::string BeyondLargestSide(int64_t width, int64_t height);

// "160 x 80".
std::string SizeText(int64_t width, int64_t height);
// "(3, 7)".
std::string PositionText(PixelPosition where);

// A picture whose BMP file would pass the 4 GiB its size field holds.
std::string TooLargeForBmp();

// A picture too large for the memory there is.
extern const char* const kOutOfMemory;
// The line for a run that ran out of memory outside any one file's work.
std::string OutOfMemoryLine();
