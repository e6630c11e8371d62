// make_samples FOLDER: writes the sample pictures of every kind into FOLDER
// (which must exist) and prints a line for each.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>

#include "sample_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_samples FOLDER\n");
    return 64;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  for (const SamplePicture& sample : BuildSamplePictures()) {
    std::string path = std::string(argv[1]) + "/" + sample.fileName;
    FILE* file = fopen(path.c_str(), "wb");
    bool written =
        file != nullptr && fwrite(sample.bytes.data(), 1, sample.bytes.size(), file) == sample.bytes.size();
    if (file != nullptr) written = fclose(file) == 0 && written;
    if (!written) {
      fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
      return 1;
    }
    printf("%s: %s, %zu bytes\n", path.c_str(), sample.description.c_str(), sample.bytes.size());
  }
  return 0;
}
