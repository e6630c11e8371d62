// Smallest-output LZSS. A literal costs 9 bits (its byte and its flag bit),
// a reference 17 whatever its length and distance, so the cheapest parse
// follows from two facts: at each position only the longest match within
// the window matters (every shorter length is a prefix of it, at the same
// distance), and the cheapest way from a position to the end is found
// backwards from the end, over a literal and every length from 3 to that
// longest match. Fewest bits also means fewest bytes: the stream's length is
// the bits rounded up to whole flag groups, which only grows with the bits.
#include "packs/lzss_encode.h"

#include <string.h>

#include "packs/pack_reader.h"
#include "packs/working_memory.h"

namespace {

const uint64_t kMinLength = 3;
const uint64_t kMaxLength = 18;
const uint64_t kWindow = 4095;
const uint64_t kChainSlots = 4096;  // positions kept on the chains: the window and one
const uint32_t kHashBits = 16;
const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint64_t kLiteralBits = 9;
const uint64_t kReferenceBits = 17;

// Matches of at least kLongPrefix bytes are looked for along chains of
// their first kLongPrefix bytes, which are far shorter than the chains of
// three bytes where a picture's few byte values repeat; only when no such
// match exists are the three-byte chains walked, and then only until a
// match of kLongPrefix - 1 bytes turns up, since none is longer.
const uint64_t kLongPrefix = 6;

uint32_t HashOf3(const uint8_t* p) {
  const uint32_t value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  return (value * 2654435761u) >> (32 - kHashBits);
}

uint32_t HashOf6(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 5; i >= 0; --i) value = value << 8 | p[i];
  return static_cast<uint32_t>((value * 0x9E3779B97F4A7C15u) >> (64 - kHashBits));
}

// One set of hash chains: the newest position of each hash, and for each
// position of the window the one before it with the same hash.
struct Chains {
  uint32_t* head;
  uint32_t* previous;
};

// The working memory: per position its longest match and that match's
// distance, the cost from it to the end; the chains of three and of
// kLongPrefix bytes.
struct Workspace {
  uint8_t* longest;
  uint16_t* distance;
  uint64_t* cost;
  Chains short3;
  Chains long6;
  uint8_t* blocks[7];
};

void FreeWorkspace(Workspace* w) {
  for (uint8_t* block : w->blocks) GiveBackWorkingMemory(block);
}

bool TakeWorkspace(uint64_t size, Workspace* w) {
  memset(w, 0, sizeof *w);
  const uint64_t heads = (uint64_t(1) << kHashBits) * 4;
  const uint64_t sizes[7] = {size + 1,        (size + 1) * 2, (size + 1) * 8, heads,
                             kChainSlots * 4, heads,          kChainSlots * 4};
  for (int i = 0; i < 7; ++i) {
    w->blocks[i] = TakeWorkingMemory(sizes[i]);
    if (w->blocks[i] == nullptr) {
      FreeWorkspace(w);
      return false;
    }
  }
  w->longest = w->blocks[0];
  w->distance = reinterpret_cast<uint16_t*>(w->blocks[1]);
  w->cost = reinterpret_cast<uint64_t*>(w->blocks[2]);
  w->short3 = Chains{reinterpret_cast<uint32_t*>(w->blocks[3]), reinterpret_cast<uint32_t*>(w->blocks[4])};
  w->long6 = Chains{reinterpret_cast<uint32_t*>(w->blocks[5]), reinterpret_cast<uint32_t*>(w->blocks[6])};
  memset(w->short3.head, 0xFF, static_cast<size_t>(heads));
  memset(w->long6.head, 0xFF, static_cast<size_t>(heads));
  return true;
}

struct Match {
  uint64_t length;
  uint64_t distance;
};

// Walks the whole chain of `hash` within the window (no chain limit: a
// shorter search would give up bytes) for a match longer than *best, up to
// `most` bytes. A candidate is first tested at the byte that would make it
// longer than the best so far, which rejects most of them at once.
void WalkChain(const Chains& chains, uint32_t hash, const uint8_t* data, uint64_t at, uint64_t most,
               Match* best) {
  const uint8_t* here = data + at;
  for (uint32_t candidate = chains.head[hash]; candidate != kNoPosition && best->length < most;
       candidate = chains.previous[candidate % kChainSlots]) {
    const uint64_t distance = at - candidate;
    if (distance > kWindow) break;
    const uint8_t* from = data + candidate;
    if (from[best->length] != here[best->length]) continue;
    uint64_t length = 0;
    while (length < most && from[length] == here[length]) ++length;
    if (length > best->length) *best = Match{length, distance};
  }
}

void Insert(Chains* chains, uint32_t hash, uint64_t at) {
  chains->previous[at % kChainSlots] = chains->head[hash];
  chains->head[hash] = static_cast<uint32_t>(at);
}

// The longest match of every position within the window, exactly: one of
// kLongPrefix bytes or more shares its first kLongPrefix bytes and so lies
// on their chain; a shorter one lies on the chain of its first three.
void FindLongestMatches(const uint8_t* data, uint64_t size, Workspace* w) {
  for (uint64_t at = 0; at < size; ++at) {
    w->longest[at] = 0;
    w->distance[at] = 0;
    if (size - at < kMinLength) continue;
    const uint64_t most = size - at < kMaxLength ? size - at : kMaxLength;
    const uint32_t hash3 = HashOf3(data + at);
    Match best = {0, 0};
    const bool long6 = size - at >= kLongPrefix;
    const uint32_t hash6 = long6 ? HashOf6(data + at) : 0;
    if (long6) WalkChain(w->long6, hash6, data, at, most, &best);
    if (best.length < kLongPrefix) {
      const uint64_t shorter = most < kLongPrefix - 1 ? most : kLongPrefix - 1;
      WalkChain(w->short3, hash3, data, at, shorter, &best);
    }
    if (best.length >= kMinLength) {
      w->longest[at] = static_cast<uint8_t>(best.length);
      w->distance[at] = static_cast<uint16_t>(best.distance);
    }
    Insert(&w->short3, hash3, at);
    if (long6) Insert(&w->long6, hash6, at);
  }
}

// From the end backwards: the cheapest cost to the end from each position,
// and in longest[] the length taken there (1 for a literal).
void ChooseParse(uint64_t size, Workspace* w) {
  w->cost[size] = 0;
  for (uint64_t at = size; at-- > 0;) {
    uint64_t best = kLiteralBits + w->cost[at + 1];
    uint8_t taken = 1;
    for (uint64_t length = kMinLength; length <= w->longest[at]; ++length) {
      const uint64_t cost = kReferenceBits + w->cost[at + length];
      if (cost < best) {
        best = cost;
        taken = static_cast<uint8_t>(length);
      }
    }
    w->cost[at] = best;
    w->longest[at] = taken;
  }
}

// Writes items into groups of a flag byte and up to eight items.
struct StreamWriter {
  uint8_t* out;
  uint64_t at;
  uint64_t flagAt;
  int items;
};

void StartItem(StreamWriter* s, bool literal) {
  if (s->items == 8) {
    s->flagAt = s->at;
    s->out[s->at++] = 0;
    s->items = 0;
  }
  if (literal) s->out[s->flagAt] = static_cast<uint8_t>(s->out[s->flagAt] | 0x80 >> s->items);
  ++s->items;
}

void PutReference(StreamWriter* s, uint64_t length, uint64_t distance) {
  StartItem(s, false);
  s->out[s->at++] = static_cast<uint8_t>((length - kMinLength) << 4 | distance >> 8);
  s->out[s->at++] = static_cast<uint8_t>(distance & 0xFF);
}

}  // namespace

uint64_t LzssEncodedBound(uint64_t size) { return size + size / 8 + 3; }

int EncodeLzss(const uint8_t* data, uint64_t size, uint8_t* out, uint64_t outCapacity, uint64_t* outSize) {
  *outSize = 0;
  if (out == nullptr || outCapacity < LzssEncodedBound(size)) return kPackBroken;
  if (size > kNoPosition) return kPackBroken;  // positions are u32, as are a pack's sizes
  Workspace w;
  if (!TakeWorkspace(size, &w)) return kPackOutOfMemory;
  FindLongestMatches(data, size, &w);
  ChooseParse(size, &w);

  StreamWriter s = {out, 0, 0, 8};
  for (uint64_t at = 0; at < size;) {
    const uint64_t length = w.longest[at];
    if (length == 1) {
      StartItem(&s, true);
      s.out[s.at++] = data[at];
    } else {
      PutReference(&s, length, w.distance[at]);
    }
    at += length;
  }
  // The end marker: the reference 00 00.
  StartItem(&s, false);
  s.out[s.at++] = 0;
  s.out[s.at++] = 0;
  FreeWorkspace(&w);
  *outSize = s.at;
  return kPackOk;
}
