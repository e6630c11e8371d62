// make_samples FOLDER [PACK_FOLDER]: writes the sample pictures of every kind
// into FOLDER and, when given, packs of every kind holding them into
// PACK_FOLDER (both must exist), with a line for each file.
#include <stdio.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <string>

#include "sample_packs.h"
#include "sample_pictures.h"

namespace {

bool WriteSamples(const char* folder, const std::vector<SamplePicture>& samples) {
  for (const SamplePicture& sample : samples) {
    std::string path = std::string(folder) + "/" + sample.fileName;
    FILE* file = fopen(path.c_str(), "wb");
    bool written =
        file != nullptr && fwrite(sample.bytes.data(), 1, sample.bytes.size(), file) == sample.bytes.size();
    if (file != nullptr) written = fclose(file) == 0 && written;
    if (!written) {
      fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
      return false;
    }
    printf("%s: %s, %zu bytes\n", path.c_str(), sample.description.c_str(), sample.bytes.size());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: make_samples FOLDER [PACK_FOLDER]\n");
    return 64;
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::vector<SamplePicture> pictures = BuildSamplePictures();
  if (!WriteSamples(argv[1], pictures)) return 1;
  if (argc == 3 && !WriteSamples(argv[2], BuildSamplePacks(pictures))) return 1;
  return 0;
}
