#include "wic/registration_table.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "file_types/file_types.h"
#include "wic/class_ids.h"

namespace {

const char kDecodersCategory[] = "{7ED96837-96F0-4812-B211-F13C24117ED3}";
const char kIndexedFormat[] = "{6FDDC324-4E03-4BFE-B185-3D77768DC904}";  // 8bppIndexed
const char kDecoderName[] = "Dravello P/ECE picture decoder";
const char kThumbnailName[] = "Dravello P/ECE thumbnail handler";
const char kVendorName[] = "Larkmoor";
// The shell's key for a type's thumbnail handler: IThumbnailProvider's id.
const char kThumbnailHandlerKey[] = "ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";
// The same for the preview pane's handler (IPreviewHandler's id), and
// Windows' photo preview, which shows a picture through its WIC decoder.
const char kPreviewHandlerKey[] = "ShellEx\\{8895B1C6-B41F-4C1C-A562-0D564250836F}";
const char kPhotoPreview[] = "{FFE2A43C-56B9-4BF5-9A79-CC6D4285608A}";

// A PGD picture by its magic; an icon or a sprite has none, so every
// stream matches the second pattern and the decoder tells by the size (and
// only when the settings look for them).
const uint8_t kMagic[] = {'P', 'M', 'B', 'P'};
const uint8_t kWholeMask[] = {0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t kAnyByte[] = {0};

// Appends entries, the key of each given once for the ones after it.
struct Table {
  RegistrationEntry* entries;
  int count;
  bool failed;  // an entry or a text found no room: the table is refused whole
  RegistrationPlace place;
  char key[kRegistrationKeyText];
  RegistrationEntry spare;  // where an entry past the room goes

  void Key(const char* format, const char* a, const char* b = "") {
    if (snprintf(key, sizeof key, format, a, b) >= static_cast<int>(sizeof key)) failed = true;
  }
  RegistrationEntry& Add(RegistrationType type, const char* name) {
    if (count == kRegistrationEntriesMost) failed = true;
    RegistrationEntry& entry = failed ? spare : entries[count++];
    memset(&entry, 0, sizeof entry);
    entry.place = place;
    entry.type = type;
    memcpy(entry.key, key, sizeof key);
    entry.name = name;
    return entry;
  }
  void KeyOnly() { Add(kRegistrationKey, nullptr); }
  void Text(const char* name, const char* text) {
    if (snprintf(Add(kRegistrationText, name).text, kRegistrationValueText, "%s", text) >=
        kRegistrationValueText)
      failed = true;
  }
  void Number(const char* name, uint32_t number) { Add(kRegistrationNumber, name).number = number; }
  void Bytes(const char* name, const uint8_t* bytes, int count) {
    RegistrationEntry& entry = Add(kRegistrationBytes, name);
    memcpy(entry.bytes, bytes, static_cast<size_t>(count));
    entry.byteCount = count;
  }
  void ModulePath() { Add(kRegistrationModulePath, nullptr); }
};

// The extensions and MIME types of the pictures, joined by commas.
void PictureList(bool contentTypes, char* text, size_t room) {
  text[0] = '\0';
  for (const FileType& type : kFileTypes) {
    if (!type.picture) continue;
    if (text[0] != '\0') strncat(text, ",", room - strlen(text) - 1);
    strncat(text, contentTypes ? type.mimeType : type.extension, room - strlen(text) - 1);
  }
}

}  // namespace

void ClassIdText(const ClassId& id, char text[kClassIdText]) {
  snprintf(text, kClassIdText, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
           static_cast<unsigned>(id.data1), id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2],
           id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
}

OwnKeys RegistrationOwnKeys() {
  char decoder[kClassIdText];
  char thumbnails[kClassIdText];
  ClassIdText(kDecoderClass, decoder);
  ClassIdText(kThumbnailClass, thumbnails);
  OwnKeys own;
  snprintf(own.key[0], kRegistrationKeyText, "CLSID\\%s", decoder);
  snprintf(own.key[1], kRegistrationKeyText, "CLSID\\%s\\Instance\\%s", kDecodersCategory, decoder);
  snprintf(own.key[2], kRegistrationKeyText, "CLSID\\%s", thumbnails);
  return own;
}

bool IsOwnKey(const OwnKeys& own, const char* key) {
  for (const char* start : own.key) {
    const size_t length = strlen(start);
    if (strncasecmp(key, start, length) == 0 && (key[length] == '\0' || key[length] == '\\')) return true;
  }
  return false;
}

int RegistrationEntries(const char* version, RegistrationEntry entries[kRegistrationEntriesMost]) {
  const OwnKeys own = RegistrationOwnKeys();
  char text[kRegistrationValueText];
  Table table = {entries, 0, false, kRegistrationOwn, {}, {}};

  // The decoder's class, as WIC's component enumeration reads it.
  table.Key("%s", own.key[0]);
  table.Text(nullptr, kDecoderName);
  table.Text("FriendlyName", kDecoderName);
  table.Text("Author", kVendorName);
  ClassIdText(kVendorClass, text);
  table.Text("Vendor", text);
  table.Text("Version", version);
  table.Text("SpecVersion", "1.0.0.0");
  ClassIdText(kContainerFormatClass, text);
  table.Text("ContainerFormat", text);
  PictureList(true, text, sizeof text);
  table.Text("MimeTypes", text);
  PictureList(false, text, sizeof text);
  table.Text("FileExtensions", text);
  table.Number("SupportAnimation", 0);
  table.Number("SupportChromakey", 1);
  table.Number("SupportLossless", 1);
  table.Number("SupportMultiframe", 0);
  table.Key("%s\\InprocServer32", own.key[0]);
  table.ModulePath();
  table.Text("ThreadingModel", "Both");
  table.Key("%s\\Formats\\%s", own.key[0], kIndexedFormat);
  table.KeyOnly();
  table.Key("%s\\Patterns\\0", own.key[0]);
  table.Number("Position", 0);
  table.Number("Length", sizeof kMagic);
  table.Bytes("Pattern", kMagic, sizeof kMagic);
  table.Bytes("Mask", kWholeMask, sizeof kWholeMask);
  table.Key("%s\\Patterns\\1", own.key[0]);
  table.Number("Position", 0);
  table.Number("Length", sizeof kAnyByte);
  table.Bytes("Pattern", kAnyByte, sizeof kAnyByte);
  table.Bytes("Mask", kAnyByte, sizeof kAnyByte);

  // Its place among WIC's decoders.
  table.Key("%s", own.key[1]);
  ClassIdText(kDecoderClass, text);
  table.Text("CLSID", text);
  table.Text("FriendlyName", kDecoderName);

  // The thumbnail handler's class.
  table.Key("%s", own.key[2]);
  table.Text(nullptr, kThumbnailName);
  table.Key("%s\\InprocServer32", own.key[2]);
  table.ModulePath();
  table.Text("ThreadingModel", "Both");

  // The extensions of the six file types (file_types/file_types.h): their
  // MIME type, the pictures as images with Windows' photo preview, and the
  // thumbnail handler of every type.
  table.place = kRegistrationShared;
  ClassIdText(kThumbnailClass, text);
  for (const FileType& type : kFileTypes) {
    table.Key("%s", type.extension);
    table.Text("Content Type", type.mimeType);
    if (type.picture) {
      table.Text("PerceivedType", "image");
      table.Key("%s\\%s", type.extension, kPreviewHandlerKey);
      table.Text(nullptr, kPhotoPreview);
    }
    table.Key("%s\\%s", type.extension, kThumbnailHandlerKey);
    table.Text(nullptr, text);
  }
  return table.failed ? -1 : table.count;
}
