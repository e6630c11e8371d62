// The pack an archive plug-in call names, in a file (from a given offset on)
// or in memory, seen through the pack reader's PackSource, and its table in
// a working buffer of the plug-in's. Everything is per call, so that calls
// from several threads never share a handle or a buffer. Results are the
// plug-in's own (archive_results.h).
#pragma once

#include <stdint.h>

#include "archive/pack_file_source.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"

struct PackInput {
  PackFile file;  // file.file is kNoFile for memory input; file.start is where the pack starts
  PackSource source;
};

// Opens the file and sees the pack from `start` on. kArchiveOk,
// kArchiveCannotRead (the file cannot be opened) or kArchiveUnknownFormat
// (`start` lies past its end).
// `input` must stay where it is while its source is used.
int OpenPackInFile(PlatformPath path, uint64_t start, PackInput* input);
void OpenPackInMemory(const uint8_t* bytes, uint64_t size, PackInput* input);
void ClosePackInput(PackInput* input);

// Reads the head and every record of the pack into `table`, its records in
// a working buffer (free with FreeHostTable). kArchiveOk, or the code of
// what failed.
int ReadHostTable(const PackSource& source, PackTable* table);
void FreeHostTable(PackTable* table);

// Opens the file and finds the pack that holds an entry whose data start at
// `position` in the file: the pack at the file's start, or else one that
// starts further in (a pack inside another file), the first found. On
// kArchiveOk `input`, `table` (free with FreeHostTable) and `*index` are set;
// kArchiveNotFound when the file holds packs but none has such an entry,
// kArchiveUnknownFormat when it holds none, or the code of a pack that
// cannot be read.
int FindPackHolding(PlatformPath path, uint64_t position, PackInput* input, PackTable* table, int* index);

// The file's last modification time as Unix seconds, 0 when it cannot be told.
uint64_t FileModifiedSeconds(PlatformPath path);
