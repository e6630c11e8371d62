// Entry payloads by each method, and the head, table and padded data of a
// whole pack.
#include "packs/pack_writer.h"

#include <string.h>
#include <zlib.h>

#include "formats/little_endian.h"
#include "packs/code_page_932.h"
#include "packs/lzss_encode.h"
#include "packs/working_memory.h"

namespace {

// Turns the data of entries into payloads and lays named payloads out as one pack in the caller's
// buffer. EncodePackEntry yields a payload that either borrows the caller's data or owns a working
// buffer, and PackWriteEntry hands it on to PackFileSize and WritePack. PackFileSize checks names
// and offsets without writing; WritePack calls it before touching the output, then repeats the
// same offset arithmetic, so the two loops must stay in step. Borrowed data and owned buffers must
// both live until WritePack has returned.
const uint64_t kLargestWord = 0xFFFFFFFFu;
const uint64_t kSizeWord = 4;  // the original size before a compressed stream
const int kPackerWindowBits = 10;

// 33 becomes 36 and 32 stays 32. The sum cannot wrap here, since both callers keep `end` within a
// u32.
uint64_t RoundUpTo4(uint64_t value) { return (value + 3) & ~uint64_t(3); }

uint8_t MethodByte(PackMethod method) { return method == PackLzss ? 0x80 : method == PackZlib ? 0xC0 : 0x00; }

// A single byte that stands for a character of code page 932: printable
// ASCII and the half-width katakana.
bool IsSingleCharacter(uint8_t value) {
  return (value >= 0x20 && value <= 0x7E) || (value >= 0xA1 && value <= 0xDF);
}

// The payload of a compressed entry: the original size, then the stream
// made by `method`.
int CompressedPayload(const uint8_t* data, uint64_t size, PackMethod method, PackPayload* payload) {
  const uint64_t bound = method == PackLzss ? LzssEncodedBound(size) : ZlibEncodedBound(size);
  // One buffer takes the size word and the longest stream the method can make, so the encoder
  // writes straight behind the word and nothing is copied afterwards.
  uint8_t* owned = TakeWorkingMemory(kSizeWord + bound);
  if (owned == nullptr) return kPackWriteOutOfMemory;
  uint64_t streamSize = 0;
  int result = kPackWriteOk;
  if (method == PackLzss) {
    const int lzss = EncodeLzss(data, size, owned + kSizeWord, bound, &streamSize);
    if (lzss != kPackOk) result = lzss == kPackOutOfMemory ? kPackWriteOutOfMemory : kPackWriteFailed;
  } else {
    result = EncodeZlib(data, size, kPackerWindowBits, owned + kSizeWord, bound, &streamSize);
  }
  // *payload has not been touched yet, so the buffer must be given back here: no one else knows of
  // it.
  if (result != kPackWriteOk) {
    GiveBackWorkingMemory(owned);
    return result;
  }
  // The cast loses nothing, because EncodePackEntry refuses sizes beyond a u32 first.
  StoreLittle32(owned, static_cast<uint32_t>(size));
  payload->method = method;
  payload->bytes = owned;
  payload->size = kSizeWord + streamSize;
  payload->owned = owned;
  return kPackWriteOk;
}

// Keeps the smaller of two payloads in *best, freeing the other.
void KeepSmaller(PackPayload* best, PackPayload* other) {
  // The sizes compared include the size word: for 100 bytes of data a 98-byte stream counts as 102
  // and loses to the stored form. A tie keeps the earlier payload.
  if (other->size < best->size) {
    FreePackPayload(best);
    *best = *other;
  } else {
    FreePackPayload(other);
  }
  // After the copy both structs would name the same owned buffer; clearing this one leaves *best
  // as its only owner.
  memset(other, 0, sizeof *other);
}

}  // namespace

uint64_t LongestPackName(PackMethod method) {
  return method == PackStored ? uint64_t(kPackNameBytes) : uint64_t(kPackNameBytes) - 1;
}

int CheckPackName(const uint8_t* name, uint64_t length, PackMethod method) {
  if (length == 0) return kPackWriteNameEmpty;
  if (length > LongestPackName(method)) return kPackWriteNameTooLong;
  for (uint64_t i = 0; i < length; ++i) {
    if (IsLeadByte(name[i])) {
      // The length is tested first, as the name has no NUL to stop a read past its end.
      if (i + 1 >= length || !IsTrailByte(name[i + 1])) return kPackWriteNameBadBytes;
      ++i;
    } else if (!IsSingleCharacter(name[i])) {
      return kPackWriteNameBadBytes;
    }
  }
  // The reader takes a byte 15 with bit 7 set for a method.
  if (length == uint64_t(kPackNameBytes) && (name[length - 1] & 0x80) != 0) return kPackWriteNameLastByte;
  return kPackWriteOk;
}

uint64_t ZlibEncodedBound(uint64_t size) {
  // zlib's conservative bound for windows other than 32 KiB (its fixed-code
  // case, the larger of its two), with room for the header and check value.
  return size + (size >> 3) + (size >> 8) + (size >> 9) + 64;
}

int EncodeZlib(const uint8_t* data, uint64_t size, int windowBits, uint8_t* out, uint64_t outCapacity,
               uint64_t* outSize) {
  *outSize = 0;
  z_stream z;
  // Null allocator fields make zlib use its own allocator.
  memset(&z, 0, sizeof z);
  int result = deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  if (result != Z_OK) return result == Z_MEM_ERROR ? kPackWriteOutOfMemory : kPackWriteFailed;
  // Asked of the stream just set up, so a buffer shorter than zlib's worst case is refused before
  // any output is written.
  if (deflateBound(&z, static_cast<uLong>(size)) > outCapacity) {
    deflateEnd(&z);
    return kPackWriteBufferTooSmall;
  }
  // zlib counts in uInt; a pack's entries (u32 sizes) fit it in parts of 1 GiB.
  const uint64_t kPart = uint64_t(1) << 30;
  uint64_t in = 0;
  // The body runs once even for empty input, which still needs a Z_FINISH call to become a
  // complete stream. An input of 2.5 GiB goes in as parts of 1, 1 and 0.5 GiB, the last one with
  // Z_FINISH.
  do {
    const uint64_t part = size - in < kPart ? size - in : kPart;
    z.next_in = const_cast<Bytef*>(data + in);
    z.avail_in = static_cast<uInt>(part);
    in += part;
    const int flush = in == size ? Z_FINISH : Z_NO_FLUSH;
    do {
      const uint64_t room = outCapacity - z.total_out < kPart ? outCapacity - z.total_out : kPart;
      z.next_out = out + z.total_out;
      z.avail_out = static_cast<uInt>(room);
      // Under Z_FINISH, Z_OK means that the output room ran out before the stream's end, so the
      // call is repeated with fresh room. Once no room is left zlib answers Z_BUF_ERROR, which
      // ends both loops.
      result = deflate(&z, flush);
    } while (result == Z_OK && (z.avail_in != 0 || flush == Z_FINISH));
  } while (result == Z_OK && in < size);
  const uint64_t written = z.total_out;
  deflateEnd(&z);
  if (result != Z_STREAM_END) return kPackWriteFailed;
  *outSize = written;
  return kPackWriteOk;
}

// A stored payload has a null `owned`, which free ignores, so the caller's data are left alone.
// The clearing makes a second call harmless.
void FreePackPayload(PackPayload* payload) {
  GiveBackWorkingMemory(payload->owned);
  memset(payload, 0, sizeof *payload);
}

int EncodePackEntry(const uint8_t* data, uint64_t size, PackEntryChoice choice, uint64_t nameLength,
                    PackPayload* payload) {
  // Clears first, so that the payload can be freed after any result. Earlier contents are
  // overwritten, not freed: a payload used again must go through FreePackPayload before this call.
  memset(payload, 0, sizeof *payload);
  if (size > kLargestWord) return kPackWriteTooLarge;
  // Only the automatic choice gives way to a long name. An explicit LZSS or zlib choice is still
  // encoded, and PackFileSize then refuses the name.
  if (choice == kEntryAuto && nameLength > LongestPackName(PackLzss)) choice = kEntryStored;
  if (choice == kEntryLzss) return CompressedPayload(data, size, PackLzss, payload);
  if (choice == kEntryZlib) return CompressedPayload(data, size, PackZlib, payload);
  payload->method = PackStored;
  payload->bytes = data;
  payload->size = size;
  if (choice == kEntryStored) return kPackWriteOk;
  // Auto: each compressed form replaces the one kept only when smaller.
  const PackMethod methods[2] = {PackLzss, PackZlib};
  for (PackMethod method : methods) {
    PackPayload other;
    memset(&other, 0, sizeof other);
    const int result = CompressedPayload(data, size, method, &other);
    // A failure in either method fails the whole entry rather than falling back to the stored
    // form. *payload may already own the LZSS buffer, hence the free.
    if (result != kPackWriteOk) {
      FreePackPayload(payload);
      return result;
    }
    KeepSmaller(payload, &other);
  }
  return kPackWriteOk;
}

int PackFileSize(const PackWriteEntry* entries, uint64_t count, uint64_t* size) {
  *size = 0;
  // Dividing avoids an overflowing product and keeps the table's end within a u32.
  if (count > (kLargestWord - kPackHeadSize) / kPackEntrySize) return kPackWriteTooLarge;
  uint64_t end = kPackHeadSize + uint64_t(kPackEntrySize) * count;
  // Two entries of 5 and 3 bytes: the table ends at 8 + 48 = 56, the first entry fills 56 to 61,
  // the second starts at 64 and the pack is 67 bytes long. The end is not padded.
  for (uint64_t i = 0; i < count; ++i) {
    const int result = CheckPackName(entries[i].name, entries[i].nameLength, entries[i].payload->method);
    if (result != kPackWriteOk) return result;
    const uint64_t offset = RoundUpTo4(end);
    // The offset is tested first so that the subtraction cannot go below zero.
    if (offset > kLargestWord || entries[i].payload->size > kLargestWord - offset) return kPackWriteTooLarge;
    end = offset + entries[i].payload->size;
  }
  *size = end;
  return kPackWriteOk;
}

int WritePack(PackKind kind, const PackWriteEntry* entries, uint64_t count, uint8_t* out, uint64_t outSize) {
  if (kind != PackFpk && kind != PackPar) return kPackWriteBadKind;
  uint64_t size = 0;
  const int result = PackFileSize(entries, count, &size);
  if (result != kPackWriteOk) return result;
  if (out == nullptr || outSize < size) return kPackWriteBufferTooSmall;
  // These zeros are the padding between entries and the unused tail of each name; the loop below
  // writes neither.
  memset(out, 0, static_cast<size_t>(size));
  memcpy(out, kind == PackFpk ? "KAPF" : "CRAP", 4);
  StoreLittle32(out + 4, static_cast<uint32_t>(count));
  uint64_t end = kPackHeadSize + uint64_t(kPackEntrySize) * count;
  for (uint64_t i = 0; i < count; ++i) {
    const PackPayload& payload = *entries[i].payload;
    uint8_t* record = out + kPackHeadSize + uint64_t(kPackEntrySize) * i;
    memcpy(record, entries[i].name, static_cast<size_t>(entries[i].nameLength));
    // Set after the name is copied. A compressed entry's name has at most 15 bytes, so no name
    // byte is lost, while a stored name of 16 bytes keeps its last one.
    if (payload.method != PackStored) record[kPackNameBytes - 1] = MethodByte(payload.method);
    const uint64_t offset = RoundUpTo4(end);
    StoreLittle32(record + 16, static_cast<uint32_t>(offset));
    StoreLittle32(record + 20, static_cast<uint32_t>(payload.size));
    // An empty entry may have null bytes, which memcpy must not be given. It still gets an offset,
    // the same one as the entry after it.
    if (payload.size != 0) memcpy(out + offset, payload.bytes, static_cast<size_t>(payload.size));
    end = offset + payload.size;
  }
  return kPackWriteOk;
}
