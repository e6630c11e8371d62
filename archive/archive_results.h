// The archive plug-in's result codes, as its hosts know them, and the one
// place where the pack reader's results become them.
#pragma once

#include "packs/pack_reader.h"

const int kArchiveOk = 0;
const int kArchiveNotImplemented = -1;
const int kArchiveStopped = 1;        // the host's progress callback asked to stop
const int kArchiveUnknownFormat = 2;  // no pack, or an entry packed by a method we do not know
const int kArchiveBroken = 3;         // damaged data: table, stream, CRC or size
const int kArchiveOutOfMemory = 4;
const int kArchiveCannotRead = 6;
const int kArchiveNotFound = 8;  // no entry of that name or at that position
const int kArchiveCannotWrite = 9;

inline int ArchiveResultOf(int packResult) {
  switch (packResult) {
    case kPackOk:
      return kArchiveOk;
    case kPackNotAPack:
    case kPackUnknownMethod:
      return kArchiveUnknownFormat;
    case kPackBroken:
      return kArchiveBroken;
    case kPackStopped:
      return kArchiveStopped;
    case kPackCannotRead:
      return kArchiveCannotRead;
    default:  // zlib's state, or a block the plug-in sized itself
      return kArchiveOutOfMemory;
  }
}
