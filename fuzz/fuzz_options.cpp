/*
 * Translates between two bytes of a fuzzer input and the switches, forced failures and progress
 * behaviour of one run. Failure counts are stored one higher than their meaning, which leaves zero
 * for no failure.
 */
#include "fuzz/fuzz_options.h"

// Both bytes must be present: a 15-byte input has the settings byte but still gets all eight runs.
int OptionCombinations(size_t size) { return size > kProgressByte ? 1 : 8; }

FuzzOptions OptionsOf(const uint8_t* data, size_t size, int combination) {
  FuzzOptions options;
  const bool carried = size > kProgressByte;
  // Combinations 0 to 7 fill the three switch bits alone, so both failure fields read 0 and become
  // -1.
  const uint8_t settings = carried ? data[kSettingsByte] : static_cast<uint8_t>(combination);
  const uint8_t progress = carried ? data[kProgressByte] : static_cast<uint8_t>(kProgressContinues);
  options.invertLevels = (settings & kInvertBit) != 0;
  options.iconSupport = (settings & kIconBit) != 0;
  options.spriteSupport = (settings & kSpriteBit) != 0;
  const int failing = (settings >> 3) & 7;
  // A field of 3 gives 2: two allocations succeed and the third fails.
  options.allocationsBeforeFailure = failing >= 1 && failing <= 3 ? failing - 1 : -1;
  const int failingOpen = settings >> 6;
  options.opensBeforeFailure = failingOpen == 1 || failingOpen == 2 ? failingOpen - 1 : -1;
  options.progress = static_cast<ProgressMode>(progress & 3);
  options.stopRow = progress >> 2;
  return options;
}

uint8_t SettingsByte(bool invertLevels, bool iconSupport, bool spriteSupport, int allocationsBeforeFailure,
                     int opensBeforeFailure) {
  const int failing =
      allocationsBeforeFailure >= 0 && allocationsBeforeFailure <= 2 ? allocationsBeforeFailure + 1 : 0;
  const int failingOpen = opensBeforeFailure == 0 || opensBeforeFailure == 1 ? opensBeforeFailure + 1 : 0;
  return static_cast<uint8_t>((invertLevels ? kInvertBit : 0) | (iconSupport ? kIconBit : 0) |
                              (spriteSupport ? kSpriteBit : 0) | (failing << 3) | (failingOpen << 6));
}

uint8_t ProgressByte(ProgressMode mode, int stopRow) {
  // Six bits remain for the row, so 70 is stored as 6.
  return static_cast<uint8_t>((stopRow & 63) << 2 | static_cast<int>(mode));
}
