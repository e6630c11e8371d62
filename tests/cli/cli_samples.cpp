/*
 * Builds sample pictures together with the answers a converter must give for them. Each sample
 * starts in Base with its levels and an empty mask, then gets its encoded bytes from a builder fed
 * with those same levels. ExpectedIndices and ExpectedPalette work from the levels, mask and depth
 * alone, so they never depend on the encoded bytes.
 */
#include "tests/cli/cli_samples.h"

namespace {

Bytes Inverted(const Bytes& bits) {
  Bytes out(bits.size());
  for (size_t i = 0; i < bits.size(); ++i) out[i] = bits[i] ? 0 : 1;
  return out;
}

Sample Base(const std::string& label, const std::string& fileName, int width, int height, int depth,
            unsigned seed) {
  Sample sample;
  sample.label = label;
  sample.fileName = fileName;
  sample.width = width;
  sample.height = height;
  sample.depth = depth;
  // One bit gives two levels, 0 and 1; otherwise there are four, 0 to 3. The bytes stay empty
  // until the caller fills them.
  sample.levels = PatternLevels(width, height, depth == 1 ? 2 : 4, seed);
  sample.hidden.assign(static_cast<size_t>(width) * height, 0);
  sample.usesTransparent = false;
  return sample;
}

// Levels from `seed`, the mask from the seed after it.
Sample MaskedPgd(const std::string& label, const std::string& fileName, int width, int height,
                 unsigned seed) {
  Sample sample = Base(label, fileName, width, height, 2, seed);
  const Bytes shown = PatternLevels(width, height, 2, seed + 1);
  sample.hidden = Inverted(shown);
  // The builder takes a mask with 1 for shown pixels, the opposite of `hidden`, hence the
  // inversion above.
  sample.bytes = BuildPgd2(width, height, sample.levels, &shown);
  sample.usesTransparent = true;
  return sample;
}

}  // namespace

Sample GreyPgdSample() {
  Sample sample = Base("GreyPgd", "grey.pgd", 16, 5, 2, 1);
  sample.bytes = BuildPgd2(sample.width, sample.height, sample.levels);
  return sample;
}

// Seed 2 makes the levels and seed 3 the mask, which is why the next sample starts at 4.
Sample MaskedPgdSample() { return MaskedPgd("MaskedPgd", "masked.pgd", 24, 3, 2); }

Sample MonoPgdSample() {
  Sample sample = Base("MonoPgd", "mono.pgd", 32, 3, 1, 4);
  sample.bytes = BuildPgd1(sample.width, sample.height, sample.levels);
  return sample;
}

Sample IconSample() {
  Sample sample = Base("Icon", "icon.pid", 32, 32, 2, 5);
  sample.recognition = {"--icons"};
  sample.bytes = BuildIcon(sample.levels);
  return sample;
}

Sample SpriteSample() {
  Sample sample = Base("Sprite", "sprite.psp", 24, 8, 2, 6);
  sample.recognition = {"--sprites"};
  sample.hidden = PatternLevels(sample.width, sample.height, 2, 7);
  // This builder takes the mask as 1 for transparent, so `hidden` goes in without being inverted.
  sample.bytes = BuildSprite(sample.width, sample.levels, sample.hidden);
  sample.usesTransparent = true;
  return sample;
}

Sample LargeMaskedPgdSample() { return MaskedPgd("LargeMaskedPgd", "large.pgd", 2048, 2048, 8); }

std::vector<Sample> EverySample() {
  return {GreyPgdSample(), MaskedPgdSample(), MonoPgdSample(), IconSample(), SpriteSample()};
}

std::vector<uint8_t> ExpectedIndices(const Sample& sample, bool invert) {
  const int top = sample.depth == 1 ? 1 : 3;
  std::vector<uint8_t> indices(sample.levels.size());
  for (size_t i = 0; i < indices.size(); ++i) {
    // The mask wins over the level, and inversion leaves index 4 alone. For a shown level 1,
    // inversion gives 3 - 1 = 2 with four levels and 1 - 1 = 0 with two.
    if (sample.hidden[i]) {
      indices[i] = 4;
    } else {
      indices[i] = static_cast<uint8_t>(invert ? top - sample.levels[i] : sample.levels[i]);
    }
  }
  return indices;
}

std::vector<Rgb> ExpectedPalette(const Sample& sample, Rgb transparent) {
  if (sample.depth == 1) return {{0, 0, 0}, {255, 255, 255}};
  // The greys are 85 apart, so level 2 is 170. The transparent colour must come last to land on
  // index 4.
  std::vector<Rgb> palette = {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
  if (sample.usesTransparent) palette.push_back(transparent);
  return palette;
}
