// What the page asks before it opens a file: whether it is a pack, as the
// converter tells one.
#include "packs/pack_reader.h"
#include "web/dravello_web.h"

extern "C" {

int32_t DravelloStartsLikePack(const uint8_t* bytes, uint32_t size) {
  return StartsWithPackMagic(bytes, size) ? 1 : 0;
}

int32_t DravelloLooksLikePack(const uint8_t* head, uint32_t headSize, uint32_t fileSize) {
  return LooksLikePack(head, headSize, fileSize) ? 1 : 0;
}

}  // extern "C"
