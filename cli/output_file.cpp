#include "cli/output_file.h"

#include "cli/input_files.h"

namespace {

std::string Counted(int count, const std::string& noun) {
  if (count == 1) return "1 " + noun;
  const std::string plural =
      noun.size() > 1 && noun.back() == 'y' ? noun.substr(0, noun.size() - 1) + "ies" : noun + "s";
  return std::to_string(count) + " " + plural;
}

}  // namespace

WriteOutcome WriteOutput(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                         OutputTally* tally, std::string* folder, std::string* reason) {
  const std::string where = FolderOf(path);
  std::string message;
  if (!where.empty() && tally->folders.count(where) == 0) {
    if (MakeFolders(where, &message) != kFileOk) {
      *folder = where;
      *reason = "cannot create the folder: " + message;
      return kOutputFolderRefused;
    }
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
      *reason = "cannot write into the folder: " + message;
      return kOutputFolderRefused;
    default:
      ++tally->failed;
      *reason = "cannot write " + path + ": " + message;
      return kOutputFailed;
  }
}

std::string OutputSummary(const OutputTally& tally, const std::string& noun, const std::string& place) {
  std::string line = Counted(tally.written, noun) + " written " +
                     (place.compare(0, 5, "next ") == 0 ? place : "to " + place);
  std::string notes;
  if (tally.skipped > 0) notes = std::to_string(tally.skipped) + " skipped: already there; use --force";
  if (tally.failed > 0) notes += (notes.empty() ? "" : "; ") + std::to_string(tally.failed) + " failed";
  return notes.empty() ? line : line + " (" + notes + ")";
}
