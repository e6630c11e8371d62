#include "cli/output_file.h"

bool WriteOutputFile(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                     std::string* reason) {
  std::string message;
  const FileResult result = WriteWholeFile(path, pieces, count, replace, &message);
  if (result == kFileOk) return true;
  if (result == kFileExists) {
    *reason = path + " already exists (use --force to replace it)";
  } else {
    *reason = "cannot write " + path + ": " + message;
  }
  return false;
}
