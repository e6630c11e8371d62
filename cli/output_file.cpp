/*
 * Writes one output per call and sorts the file result into an outcome the caller can act on. The
 * tally handed from call to call carries the counts and the folders already made.
 */
#include "cli/output_file.h"

#include "cli/input_files.h"
#include "cli/messages.h"

WriteOutcome WriteOutput(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                         OutputTally* tally, std::string* folder, std::string* reason) {
  const std::string where = FolderOf(path);
  std::string message;
  if (!where.empty() && tally->folders.count(where) == 0) {
    if (MakeFolders(where, &message) != kFileOk) {
      *folder = where;
      *reason = CannotMakeFolder(message);
      return kOutputFolderRefused;
    }
    // Entered only once the folder stands, so later outputs there skip MakeFolders and a failed
    // attempt leaves no record.
    tally->folders.insert(where);
  }
  const FileResult result = WriteWholeFile(path, pieces, count, replace, &message);
  switch (result) {
    case kFileOk:
      ++tally->written;
      return kOutputWritten;
    case kFileExists:
      ++tally->skipped;
      return kOutputSkipped;
    case kFileRefused:
    case kFileNotFound:
      *folder = where.empty() ? "./" : where;
      *reason = FolderTakesNoFiles(message);
      return kOutputFolderRefused;
    default:
      ++tally->failed;
      *reason = CannotWrite(path, message);
      return kOutputFailed;
  }
}
