// Writes the synthesised game pictures into a folder, for measuring the
// converter's output against other PNG writers.
//   make_game_pictures FOLDER
#include <stdio.h>

#include "bench/game_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_game_pictures FOLDER\n");
    return 2;
  }
  for (const GamePicture& picture : GamePictures()) {
    const std::string path = std::string(argv[1]) + "/" + picture.name;
    const Bytes bytes = GamePictureFile(picture);
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0) {
      fprintf(stderr, "make_game_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
