// The pack an archive plug-in call names, in a file (from a given offset on)
// or in memory, seen through the pack reader's PackSource. Everything is per
// call, so that calls from several threads never share a handle or a buffer.
#pragma once

#include <stdint.h>

#include "packs/pack_reader.h"
#include "platform/platform.h"

struct PackInput {
  PackFile file;  // file.file is kNoFile for memory input; file.start is where the pack starts
  PackSource source;
};

// Opens the file and sees the pack from `start` on. kPackOk, kPackCannotRead
// (the file cannot be opened) or kPackNotAPack (`start` lies past its end).
// `input` must stay where it is while its source is used.
int OpenPackInFile(PlatformPath path, uint64_t start, PackInput* input);
void OpenPackInMemory(const uint8_t* bytes, uint64_t size, PackInput* input);
void ClosePackInput(PackInput* input);

// Opens the file and finds the pack that holds an entry whose data start at
// `position` in the file: the pack at the file's start, or else one that
// starts further in (a pack inside another file), the first found. On
// kPackOk `input`, `table` (free with FreePackTable) and `*index` are set;
// kPackNotFound when the file holds packs but none has such an entry,
// kPackNotAPack when it holds none, or the reader's code for a pack that
// cannot be read.
int FindPackHolding(PlatformPath path, uint64_t position, PackInput* input, PackTable* table, int* index);

// The file's last modification time as Unix seconds, 0 when it cannot be told.
uint64_t FileModifiedSeconds(PlatformPath path);
