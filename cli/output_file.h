// Writing the outputs of a run. Each folder is made, with its parents, when
// its first file is written, so a run that writes nothing leaves no folder
// behind; a file already there is skipped unless the run replaces files;
// a folder that takes no files ends the run after one message.
#pragma once

#include <stdint.h>

#include <set>
#include <string>

#include "cli/file_system.h"

// One run of bytes of the file, written in order with the others.
typedef FilePiece OutputPiece;

enum WriteOutcome {
  kOutputWritten,
  kOutputSkipped,        // already there, and not to be replaced
  kOutputFailed,         // this file could not be written; the run goes on
  kOutputFolderRefused,  // its folder cannot be made or takes no files: stop the run
};

// What a run has written so far.
struct OutputTally {
  int written;
  int skipped;
  int failed;
  std::set<std::string> folders;  // made or found there already
};

inline OutputTally NoOutputYet() { return OutputTally{0, 0, 0, {}}; }

// Writes the `count` pieces one after another to `path`, counting the
// outcome in *tally. On kOutputFailed *reason says why; on
// kOutputFolderRefused *folder names the folder and *reason says why.
WriteOutcome WriteOutput(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                         OutputTally* tally, std::string* folder, std::string* reason);
