// The pack writer for the page: the entries' names checked as the converter
// checks them, and a whole FPK or PAR pack written from files the page holds
// in the module's memory.
#include <stddef.h>
#include <stdlib.h>

#include "packs/pack_writer.h"
#include "platform/platform.h"
#include "web/dravello_web.h"

extern "C" {

int32_t DravelloCheckPackName(const uint8_t* name, uint32_t length, int32_t choice) {
  return CheckPackNameFor(name, length, static_cast<PackEntryChoice>(choice));
}

int32_t DravelloWritePack(int32_t kind, int32_t choice, uint32_t count, const WebPackFile* files,
                          uint8_t** pack, uint32_t* packSize, int32_t* failed) {
  *pack = nullptr;
  *packSize = 0;
  *failed = -1;
  PackPayload* payloads = static_cast<PackPayload*>(calloc(count > 0 ? count : 1, sizeof(PackPayload)));
  PackWriteEntry* entries =
      static_cast<PackWriteEntry*>(calloc(count > 0 ? count : 1, sizeof(PackWriteEntry)));
  int result = payloads != nullptr && entries != nullptr ? kPackWriteOk : kPackWriteOutOfMemory;
  uint32_t encoded = 0;
  for (; result == kPackWriteOk && encoded < count; ++encoded) {
    const WebPackFile& file = files[encoded];
    result = EncodePackEntry(file.data, file.size, static_cast<PackEntryChoice>(choice), file.nameLength,
                             &payloads[encoded]);
    if (result != kPackWriteOk) {
      *failed = static_cast<int32_t>(encoded);
      break;
    }
    entries[encoded] = PackWriteEntry{file.name, file.nameLength, &payloads[encoded]};
  }
  uint64_t size = 0;
  if (result == kPackWriteOk) result = PackFileSize(entries, count, &size);
  // A pack the module's 32-bit memory cannot hold.
  if (result == kPackWriteOk && size > 0xFFFFFFFFu) result = kPackWriteTooLarge;
  if (result == kPackWriteOk) {
    *pack = PlatformAllocBuffer(size);
    result = *pack != nullptr ? WritePack(static_cast<PackKind>(kind), entries, count, *pack, size)
                              : kPackWriteOutOfMemory;
  }
  if (result == kPackWriteOk) {
    *packSize = static_cast<uint32_t>(size);
  } else {
    PlatformFreeBuffer(*pack);
    *pack = nullptr;
  }
  for (uint32_t i = 0; payloads != nullptr && i < encoded; ++i) FreePackPayload(&payloads[i]);
  free(payloads);
  free(entries);
  return result;
}

}  // extern "C"
