// How the fuzzer runs one input. The way is carried in bytes 14 and 15 of
// the input itself: a PGD header never looks at those two bytes, and for
// icons and sprites they are two more pixel bytes, so every input, seeds
// included, says how it wants to be run without changing what kind of
// picture it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

const size_t kSettingsByte = 14;
const size_t kProgressByte = 15;

// Settings byte: bit 0 inversion, bit 1 icons, bit 2 sprites (the bits of
// the stored "BL" value); bits 3-5 hold 1 to 3 to make the first, second or
// third allocation of GetPicture fail, anything else for none; bits 6-7 hold
// 1 to make every file open of GetPicture fail, 2 to let only the first one
// (recognition's) succeed, anything else for none.
const uint8_t kInvertBit = 1;
const uint8_t kIconBit = 2;
const uint8_t kSpriteBit = 4;

// Progress byte: bits 0-1 the callback's way, bits 2-7 the row at which a
// stopping callback asks to stop.
enum ProgressMode {
  kNoProgress = 0,         // GetPicture gets a null callback
  kProgressContinues = 1,  // the callback always answers 0
  kProgressStops = 2,      // it answers 1 at the stop row
  kProgressStopsOther = 3  // it answers -1 at the stop row
};

struct FuzzOptions {
  bool invertLevels;
  bool iconSupport;
  bool spriteSupport;
  int allocationsBeforeFailure;  // -1: every allocation succeeds
  int opensBeforeFailure;        // -1: every file open succeeds
  ProgressMode progress;
  int stopRow;
};

// Inputs too short to carry the two bytes run under each of the eight
// combinations of the three switches, with every allocation allowed and a
// callback that never stops; every other input runs once, as it asks.
int OptionCombinations(size_t size);
FuzzOptions OptionsOf(const uint8_t* data, size_t size, int combination);

// The two bytes that ask for a way of running, for writing seeds.
uint8_t SettingsByte(bool invertLevels, bool iconSupport, bool spriteSupport, int allocationsBeforeFailure,
                     int opensBeforeFailure);
uint8_t ProgressByte(ProgressMode mode, int stopRow);
