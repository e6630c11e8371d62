// Rows through the lookup tables, a source byte at a time: the way every
// processor can take.
#include "formats/pixel_tables.h"
#include "formats/row_conversion.h"

namespace {

void OneBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  for (int n = 0; n < rowBytes; ++n) {
    StoreEight(out + 8 * static_cast<size_t>(n), kOneBitPixels.entry[row[n] ^ flip]);
  }
}

void TwoBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  for (int n = 0; n < rowBytes; ++n) {
    StoreFour(out + 4 * static_cast<size_t>(n), kTwoBitPixels.entry[row[n] ^ flip]);
  }
}

// Two pixel bytes and their mask byte per step, one 8-byte store.
void MaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t flip, uint8_t* out) {
  for (int n = 0; n < rowBytes; n += 2) {
    const uint64_t levels = static_cast<uint64_t>(kTwoBitPixels.entry[row[n] ^ flip]) |
                            (static_cast<uint64_t>(kTwoBitPixels.entry[row[n + 1] ^ flip]) << 32);
    const uint64_t hidden = kHiddenPixels.entry[mask[n / 2]];
    StoreEight(out + 4 * static_cast<size_t>(n), (levels & ~hidden) | (kTransparent8 & hidden));
  }
}

}  // namespace

// The oldest processors have no prefetch instruction.
const RowConverters kTableRowConverters = {OneBitRow, TwoBitRow, MaskedRow, nullptr};
