// Writes the pictures the fuzzer starts from: valid pictures of every kind
// and depth, and the damaged and borderline inputs a user's folder really
// holds. Each seed also says, in its bytes 14 and 15, how it wants to be run
// (see fuzz_options.h). Small seeds go to the first folder, the few large
// ones, run once at full length, to the second.
//   dravello_fuzz_seeds SMALL_FOLDER LARGE_FOLDER
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "fuzz/fuzz_options.h"
#include "tests/fixtures/picture_builders.h"

namespace {

struct RunWay {
  bool invert = true;
  bool icons = false;
  bool sprites = false;
  int allocationsBeforeFailure = -1;
  int opensBeforeFailure = -1;
  ProgressMode progress = kProgressContinues;
  int stopRow = 0;
};

RunWay Sprites() {
  RunWay way;
  way.sprites = true;
  return way;
}

RunWay Icons() {
  RunWay way;
  way.icons = true;
  return way;
}

RunWay Both() {
  RunWay way;
  way.icons = true;
  way.sprites = true;
  return way;
}

Bytes Carry(Bytes bytes, const RunWay& way) {
  if (bytes.size() > kProgressByte) {
    bytes[kSettingsByte] = SettingsByte(way.invert, way.icons, way.sprites, way.allocationsBeforeFailure,
                                        way.opensBeforeFailure);
    bytes[kProgressByte] = ProgressByte(way.progress, way.stopRow);
  }
  return bytes;
}

bool Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
  const std::string path = folder + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

Bytes Header(uint8_t depth, uint8_t maskFlag, int width, int height, uint32_t fileSize = 0) {
  PgdFields fields;
  fields.depth = depth;
  fields.maskFlag = maskFlag;
  fields.width = static_cast<int16_t>(width);
  fields.height = static_cast<int16_t>(height);
  fields.fileSize = fileSize;
  return BuildPgdBytes(fields, Bytes());
}

// The first `count` bytes of `bytes`, or all of them with zeros after.
Bytes Cut(Bytes bytes, size_t count) {
  bytes.resize(count);
  return bytes;
}

Bytes Masked(int width, int height, unsigned seed) {
  Bytes shown = PatternLevels(width, height, 2, seed + 7);
  return BuildPgd2(width, height, PatternLevels(width, height, 4, seed), &shown);
}

Bytes SpriteOf(int blocks, unsigned seed) {
  const int width = blocks * 8;
  return BuildSprite(width, PatternLevels(width, 8, 4, seed), PatternLevels(width, 8, 2, seed + 3));
}

bool WriteSmallSeeds(const std::string& folder) {
  bool ok = true;
  auto seed = [&](const std::string& name, const Bytes& bytes, const RunWay& way) {
    ok = Write(folder, name, Carry(bytes, way)) && ok;
  };
  RunWay plain;
  RunWay unInverted;
  unInverted.invert = false;

  // Valid pictures of each depth, masked and not.
  seed("pgd2-8x1", BuildPgd2(8, 1, PatternLevels(8, 1)), plain);
  const Bytes shown8 = {1, 1, 1, 1, 0, 0, 0, 0};
  seed("pgd2-8x1-masked", BuildPgd2(8, 1, {0, 1, 2, 3, 0, 1, 2, 3}, &shown8), unInverted);
  seed("pgd1-8x1", BuildPgd1(8, 1, {1, 0, 0, 0, 0, 0, 0, 0}), plain);
  seed("pgd2-64x16", BuildPgd2(64, 16, PatternLevels(64, 16, 4, 2)), unInverted);
  seed("pgd2-64x16-masked", Masked(64, 16, 3), plain);
  seed("pgd1-64x16", BuildPgd1(64, 16, PatternLevels(64, 16, 2, 4)), plain);
  seed("pgd2-8x40-masked-tall", Masked(8, 40, 5), unInverted);
  // A mask flag other than 1 is no mask; a 1-bit picture never has one.
  Bytes flagTwo = BuildPgd2(16, 4, PatternLevels(16, 4, 4, 6));
  flagTwo[9] = 2;
  seed("pgd2-maskflag-2", flagTwo, plain);
  Bytes oneBitFlagged = BuildPgd1(16, 4, PatternLevels(16, 4, 2, 7));
  oneBitFlagged[9] = 1;
  seed("pgd1-maskflag-1", oneBitFlagged, plain);

  // Truncated downloads: the header alone, data ending early, the mask plane
  // cut off, a header cut short.
  seed("pgd2-header-only", Header(2, 1, 64, 16, 20 + 64 * 16 * 3 / 8), plain);
  const Bytes masked = Masked(64, 16, 8);
  Bytes early = Cut(masked, 20 + 100);
  early[4] = static_cast<uint8_t>(early.size());  // a size field that matches what is there
  seed("pgd2-data-ends-early", early, plain);
  seed("pgd2-mask-cut", Cut(masked, 20 + 256 + 40), unInverted);
  seed("pgd-header-19-bytes", Cut(BuildPgd2(8, 1, PatternLevels(8, 1)), 19), plain);
  // Bytes after the data, counted in the size field: not part of the picture.
  Bytes trailing = Masked(16, 4, 24);
  trailing.insert(trailing.end(), 40, 0xA7);
  trailing[4] = static_cast<uint8_t>(trailing.size());
  seed("pgd2-trailing-bytes", trailing, plain);
  // A size field that is wrong: a picture in memory, not as a file.
  Bytes wrongSize = BuildPgd2(32, 8, PatternLevels(32, 8, 4, 9));
  wrongSize[4] ^= 0x10;
  seed("pgd2-filesize-wrong", wrongSize, Both());

  // Headers that fail one rule each, at sizes that then make icons and sprites.
  Bytes badMagic = Cut(BuildPgd2(8, 4, PatternLevels(8, 4)), 256);
  badMagic[0] = 'Q';
  seed("icon-sized-bad-magic", badMagic, Icons());
  Bytes depthThree = Cut(BuildPgd2(16, 8, PatternLevels(16, 8)), 48);
  depthThree[8] = 3;
  seed("sprite-sized-depth-3", depthThree, Sprites());
  Bytes widthTwelve = Cut(BuildPgd2(8, 8, PatternLevels(8, 8)), 96);
  widthTwelve[10] = 12;
  seed("sprite-sized-width-12", widthTwelve, Sprites());
  Bytes heightZero = BuildPgd2(8, 2, PatternLevels(8, 2));
  heightZero[12] = 0;
  seed("pgd-height-0", heightZero, Both());
  Bytes negativeWidth = BuildPgd2(8, 2, PatternLevels(8, 2));
  negativeWidth[11] = 0x80;
  seed("pgd-width-negative", negativeWidth, Both());
  Bytes fieldSixteen = Cut(BuildPgd1(8, 4, PatternLevels(8, 4, 2)), 24);
  fieldSixteen[16] = 0;
  seed("sprite-sized-field16-0", fieldSixteen, Sprites());

  // Pictures whose size alone would make an icon or a sprite.
  seed("pgd2-256-bytes", BuildPgd2(8, 118, PatternLevels(8, 118, 4, 10)), Icons());
  seed("pgd1-24-bytes", BuildPgd1(8, 4, PatternLevels(8, 4, 2, 11)), Sprites());
  seed("icon", BuildIcon(PatternLevels(32, 32, 4, 12)), Icons());
  seed("icon-zeros", Bytes(256, 0), Both());
  Bytes firstBlock(24, 0);
  firstBlock[0] = 0x01;
  firstBlock[2] = 0x80;
  RunWay spritesPlain = Sprites();
  spritesPlain.invert = false;
  seed("sprite-24", firstBlock, spritesPlain);
  seed("sprite-240", SpriteOf(10, 13), Sprites());
  seed("sprite-480-both", SpriteOf(20, 14), Both());
  seed("empty", Bytes(), plain);

  // The widest and the tallest pictures, as headers with a little data.
  {
    Bytes wide = Header(2, 0, 32760, 1);
    Bytes data = PatternLevels(256, 1, 4, 15);
    wide.insert(wide.end(), data.begin(), data.end());
    seed("pgd2-32760x1-short", wide, plain);
    Bytes wideMasked = Header(2, 1, 32760, 8);
    wideMasked.insert(wideMasked.end(), data.begin(), data.end());
    seed("pgd2-32760x8-masked-short", wideMasked, unInverted);
    Bytes tall = Header(1, 0, 8, 32767);
    tall.insert(tall.end(), data.begin(), data.end());
    seed("pgd1-8x32767-short", tall, plain);
    seed("pgd2-32760x32767-header", Header(2, 1, 32760, 32767), plain);
  }

  // The host asking to stop, and allocations failing, at each point.
  RunWay stopAtThree;
  stopAtThree.progress = kProgressStops;
  stopAtThree.stopRow = 3;
  seed("pgd2-stop-at-row-3", Masked(16, 8, 16), stopAtThree);
  RunWay stopFirst;
  stopFirst.progress = kProgressStopsOther;
  stopFirst.stopRow = 0;
  seed("pgd1-stop-at-row-0", BuildPgd1(8, 1, {0, 1, 0, 1, 0, 1, 0, 1}), stopFirst);
  RunWay noCallback;
  noCallback.progress = kNoProgress;
  seed("pgd2-no-callback", BuildPgd2(16, 2, PatternLevels(16, 2, 4, 17)), noCallback);
  for (int failing = 0; failing <= 2; ++failing) {
    RunWay way;
    way.allocationsBeforeFailure = failing;
    seed("pgd2-allocation-" + std::to_string(failing) + "-fails", Masked(16, 4, 18 + failing), way);
  }
  for (int opening = 0; opening <= 1; ++opening) {
    RunWay way = Sprites();
    way.opensBeforeFailure = opening;
    seed("pgd2-open-" + std::to_string(opening) + "-fails", Masked(16, 4, 21 + opening), way);
    seed("sprite-open-" + std::to_string(opening) + "-fails", SpriteOf(3, 23 + opening), way);
  }
  return ok;
}

bool WriteLargeSeeds(const std::string& folder) {
  bool ok = true;
  auto seed = [&](const std::string& name, const Bytes& bytes, const RunWay& way) {
    ok = Write(folder, name, Carry(bytes, way)) && ok;
  };
  // The widest sprite a 16-bit width can hold, and the first ones past it.
  seed("sprite-4095-blocks", SpriteOf(4095, 20), Sprites());
  seed("sprite-4096-blocks", SpriteOf(4096, 21), Sprites());
  seed("sprite-4100-blocks", SpriteOf(4100, 22), Sprites());
  seed("pgd2-512x256-masked", Masked(512, 256, 23), RunWay());
  return ok;
}

bool MakeFolder(const std::string& folder) { return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SMALL_FOLDER LARGE_FOLDER\n", argv[0]);
    return 2;
  }
  if (!MakeFolder(argv[1]) || !MakeFolder(argv[2]) || !WriteSmallSeeds(argv[1]) ||
      !WriteLargeSeeds(argv[2])) {
    fprintf(stderr, "%s: could not write the seeds\n", argv[0]);
    return 1;
  }
  return 0;
}
