// Writes the synthesised game pictures and the sample pictures (named
// sample-*) into a folder, for measuring the converter's output against other
// PNG writers; with --large, the three 4096 x 4096 pictures of
// LargePictures() instead; with --pack, a PAR pack of 30 game pictures
// (LZSS and zlib entries in turn, like a game's), for timing the converter
// per picture.
//   make_game_pictures FOLDER
//   make_game_pictures --large FOLDER
//   make_game_pictures --pack FILE
#include <stdio.h>
#include <string.h>

#include "bench/game_pictures.h"
#include "testhost/sample_pictures.h"
#include "tests/fixtures/pack_builder.h"

namespace {

const int kPackPictures = 30;

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && fclose(file) != 0) return false;
  if (!written) fprintf(stderr, "make_game_pictures: cannot write %s\n", path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--pack") == 0) {
    const std::vector<GamePicture> pictures = GamePictures();
    std::vector<PackFileSpec> files;
    for (int i = 0; i < kPackPictures; ++i) {
      const GamePicture& picture = pictures[static_cast<size_t>(i) % pictures.size()];
      const std::string name = std::to_string(i) + picture.name.substr(picture.name.rfind('.'));
      files.push_back({name, GamePictureFile(picture), i % 2 == 0 ? PackLzss : PackZlib});
    }
    return WriteFile(argv[2], BuildPack(PackPar, files)) ? 0 : 1;
  }
  if (argc == 3 && strcmp(argv[1], "--large") == 0) {
    for (const GamePicture& picture : LargePictures()) {
      if (!WriteFile(std::string(argv[2]) + "/" + picture.name, GamePictureFile(picture))) return 1;
    }
    return 0;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: make_game_pictures FOLDER | --large FOLDER | --pack FILE\n");
    return 2;
  }
  for (const GamePicture& picture : GamePictures()) {
    if (!WriteFile(std::string(argv[1]) + "/" + picture.name, GamePictureFile(picture))) return 1;
  }
  for (const SamplePicture& picture : BuildSamplePictures()) {
    if (!WriteFile(std::string(argv[1]) + "/sample-" + picture.fileName, picture.bytes)) return 1;
  }
  return 0;
}
