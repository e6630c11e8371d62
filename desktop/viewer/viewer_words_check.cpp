// viewer_words_check: the viewer's words against the converter's, run by
// the desktop stage from the build folder (LANGUAGE=ja for the second part).
//   - In English, the words the viewer makes itself are the converter's:
//     the summary of files written, a file that cannot be written.
//   - In Japanese, every word of the converter that the viewer can show (the
//     reasons of the core's results, as cli/messages.cpp words them) and
//     every file type's name has its translation in the catalogue, the type
//     names as file_types/ has them.
// Prints a line for each failed check and "N passed, N failed".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cli/messages.h"
#include "desktop/viewer/viewer_words.h"
#include "file_types/file_types.h"
#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"

namespace {

int passed = 0;
int failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s\n", what.c_str());
  }
}

}  // namespace

int main() {
  SetUpViewerWords();
  const char* language = getenv("LANGUAGE");
  if (language == nullptr || strncmp(language, "ja", 2) != 0) {
    for (int written : {1, 3})
      Check(WrittenSummary(written, 0, 0, "out/") == OutputSummary(written, 0, 0, "picture", "out/"),
            "the summary of " + std::to_string(written) + " files: " + WrittenSummary(written, 0, 0, "out/"));
    Check(CannotWriteWords("a.png", "Permission denied") == CannotWrite("a.png", "Permission denied"),
          "cannot write: " + CannotWriteWords("a.png", "Permission denied"));
    Check(ShownWords(CannotRead("No such file or directory")) == CannotRead("No such file or directory"),
          "cannot be read, in English");
  } else {
    std::vector<std::string> words = {HoldsNoPictures(), kOutOfMemory, DamagedPicture(),
                                      CannotRead("No such file or directory")};
    for (int result = kPictureOk; result <= kPictureBadRows; ++result)
      words.push_back(PictureFailure(result));
    for (int result = kPackOk; result <= kPackBlockTooSmall; ++result) {
      words.push_back(PackFailure(result));
      words.push_back(EntryFailure(result));
    }
    for (const std::string& english : words)
      Check(ShownWords(english) != english, "no Japanese for \"" + english + "\"");
    for (const FileType& type : kFileTypes)
      if (type.picture)
        Check(ShownWords(type.name) == type.japaneseName, std::string("the name of ") + type.acronym + ": " +
                                                              ShownWords(type.name) + ", not " +
                                                              type.japaneseName);
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
