// What DravelloWIC.dll registers, written once. regsvr32's registration
// (wic/registration.cpp) writes it into the registry; the installer's
// registry entries are made of it at build time
// (installer/registry_fragment.cpp). Plain C++ with no Win32 type, so that
// the installer's generator, a Linux program, compiles the same table.
#pragma once

#include <stdint.h>

enum RegistrationType {
  kRegistrationKey,         // a key that holds no value of its own
  kRegistrationText,        // REG_SZ: `text`
  kRegistrationNumber,      // REG_DWORD: `number`
  kRegistrationBytes,       // REG_BINARY: `byteCount` bytes of `bytes`
  kRegistrationModulePath,  // REG_SZ: the registered DLL's own path
};

enum RegistrationPlace {
  // The DLL's class keys (under CLSID and WIC's category of decoders): its
  // own, one set for each bitness (WOW64 keeps the 32-bit CLSID tree apart),
  // removed whole.
  kRegistrationOwn,
  // The extensions' keys, shared with other programs and with the DLL of the
  // other bitness: a value is written there only where none is, and removed
  // only by whoever wrote it.
  kRegistrationShared,
};

const int kRegistrationKeyText = 128;
const int kRegistrationValueText = 64;
const int kRegistrationBytesMost = 4;

struct RegistrationEntry {
  RegistrationPlace place;
  RegistrationType type;
  char key[kRegistrationKeyText];  // below a classes root, '\' between keys
  const char* name;                // null: the key's default value
  char text[kRegistrationValueText];
  uint32_t number;
  uint8_t bytes[kRegistrationBytesMost];
  int byteCount;
};

const int kRegistrationEntriesMost = 64;

// Every entry of the DLL of `version` ("3.10"), the own ones first; returns
// how many, or -1 when they do not fit (a table grown past
// kRegistrationEntriesMost, which the tests would show at once).
int RegistrationEntries(const char* version, RegistrationEntry entries[kRegistrationEntriesMost]);

// The DLL's own keys, each removed whole: the decoder's class, its entry in
// WIC's category of decoders, the thumbnail handler's class.
const int kOwnKeyCount = 3;
struct OwnKeys {
  char key[kOwnKeyCount][kRegistrationKeyText];
};
OwnKeys RegistrationOwnKeys();

// Whether `key` is one of the own keys or lies below one.
bool IsOwnKey(const OwnKeys& own, const char* key);
