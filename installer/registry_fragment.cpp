// Prints the installer's registry entries, made of the DLL's registration
// table (wic/registration_table.h) when the package is built, so that the
// package and regsvr32 register the same keys:
//
//   registry_fragment VERSION FRAGMENT.wxs SEARCHES.sql
//
// FRAGMENT.wxs is a WiX fragment with the component group "Registration":
// the own class keys once for each bitness (the 64-bit DLL's in the 64-bit
// view, the 32-bit DLL's in the 32-bit one), each removed whole on removal,
// and every shared value in a component of its own. SEARCHES.sql, for
// msibuild, adds a search for the value already in each of those places
// and gives each shared component its condition: no value there yet, or
// ours. (wixl writes no component conditions, and no search of a default
// value.) A value another program set is then left alone, on installing and
// on removal: the conditions are evaluated again then, and a component
// whose condition is false is neither written nor removed. (Wine removes the
// values of every component whose condition is true on removal, installed
// or not, so a condition true on removal alone would take another
// program's value.)
//
// HKCR is the classes root the package installs for: the user's classes
// (HKCU\Software\Classes) in a per-user installation, the machine's in one
// for all users.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "wic/registration_table.h"

namespace {

// The 64-bit DLL and the 32-bit one as the package names their files.
struct Bitness {
  const char* component;
  const char* fileId;
  bool win64;
};

const Bitness kBitnesses[] = {{"Classes64", "DravelloWIC.dll", true},
                              {"Classes32", "DravelloWIC32.dll", false}};

std::string Xml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Text as the installer's formatted strings keep it: brackets escaped.
std::string Formatted(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '[')
      escaped += "[\\[]";
    else if (c == ']')
      escaped += "[\\]]";
    else
      escaped += c;
  }
  return escaped;
}

// A component's GUID made of its name, the same in every build and version:
// two FNV-1a hashes of the name.
std::string StableGuid(const std::string& name) {
  uint64_t halves[2] = {14695981039346656037ull, 14695981039346656037ull ^ 0x5a17d0e1c3b2a495ull};
  for (uint64_t& half : halves)
    for (const char c : "Dravello installer component " + name) {
      half ^= static_cast<uint8_t>(c);
      half *= 1099511628211ull;
    }
  char text[40];
  snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(halves[0] >> 32),
           static_cast<unsigned>((halves[0] >> 16) & 0xFFFF),
           static_cast<unsigned>(0x4000 | (halves[0] & 0x0FFF)),
           static_cast<unsigned>(0x8000 | ((halves[1] >> 48) & 0x3FFF)),
           static_cast<unsigned long long>(halves[1] & 0xFFFFFFFFFFFFull));
  return text;
}

// One RegistryValue element of an entry; `modulePath` for the DLL's path.
std::string ValueElement(const RegistrationEntry& entry, const std::string& modulePath, bool keyPath) {
  std::string element = "<RegistryValue Root=\"HKCR\" Key=\"" + Xml(Formatted(entry.key)) + "\"";
  if (entry.name != nullptr) element += " Name=\"" + Xml(Formatted(entry.name)) + "\"";
  switch (entry.type) {
    case kRegistrationKey:
      // "+": the key is made on installing (its class's removal takes it).
      element += " Name=\"+\" Type=\"string\" Value=\"\"";
      break;
    case kRegistrationText:
      element += " Type=\"string\" Value=\"" + Xml(Formatted(entry.text)) + "\"";
      break;
    case kRegistrationModulePath:
      element += " Type=\"string\" Value=\"" + Xml(modulePath) + "\"";
      break;
    case kRegistrationNumber:
      element += " Type=\"integer\" Value=\"" + std::to_string(entry.number) + "\"";
      break;
    case kRegistrationBytes: {
      std::string hex = "#x";
      char digits[3];
      for (int i = 0; i < entry.byteCount; ++i) {
        snprintf(digits, sizeof digits, "%02X", entry.bytes[i]);
        hex += digits;
      }
      // The installer's binary form, which wixl passes on as it is.
      element += " Type=\"binary\" Value=\"" + hex + "\"";
      break;
    }
  }
  if (keyPath) element += " KeyPath=\"yes\"";
  return element + "/>";
}

bool WriteText(const char* path, const std::string& text) {
  FILE* out = fopen(path, "wb");
  if (out != nullptr && fputs(text.c_str(), out) >= 0 && fclose(out) == 0) return true;
  fprintf(stderr, "registry_fragment: cannot write %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: registry_fragment VERSION FRAGMENT.wxs SEARCHES.sql\n");
    return 64;
  }
  static RegistrationEntry entries[kRegistrationEntriesMost];
  const int count = RegistrationEntries(argv[1], entries);
  if (count < 0) {
    fprintf(stderr, "registry_fragment: the registration table is larger than its room\n");
    return 1;
  }
  const OwnKeys own = RegistrationOwnKeys();

  const std::string made =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- Made by installer/registry_fragment of wic/registration_table.cpp when the package is built. "
      "-->\n";
  std::string fragment = made + "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n  <Fragment>\n";
  std::string components = "    <ComponentGroup Id=\"Registration\" Directory=\"INSTALLDIR\">\n";
  std::string searches;
  for (const Bitness& bitness : kBitnesses) {
    components += "      <Component Id=\"" + std::string(bitness.component) + "\" Guid=\"" +
                  StableGuid(bitness.component) + "\"" + (bitness.win64 ? " Win64=\"yes\"" : "") + ">\n";
    bool first = true;
    for (int i = 0; i < count; ++i) {
      if (entries[i].place != kRegistrationOwn) continue;
      components +=
          "        " + ValueElement(entries[i], "[#" + std::string(bitness.fileId) + "]", first) + "\n";
      first = false;
    }
    // "-": each own key goes whole on removal, whatever else it holds (the
    // list of an earlier regsvr32 registration too).
    for (const char* key : own.key)
      components += "        <RegistryValue Root=\"HKCR\" Key=\"" + Xml(Formatted(key)) +
                    "\" Name=\"-\" Type=\"string\" Value=\"\"/>\n";
    components += "      </Component>\n";
  }
  int shared = 0;
  for (int i = 0; i < count; ++i) {
    const RegistrationEntry& entry = entries[i];
    if (entry.place != kRegistrationShared) continue;
    if (entry.type != kRegistrationText) {
      fprintf(stderr, "registry_fragment: a shared entry of %s is not text\n", entry.key);
      return 1;
    }
    char id[32];
    snprintf(id, sizeof id, "Shared%02d", ++shared);
    char property[32];
    snprintf(property, sizeof property, "SHARED_VALUE_%02d", shared);
    const std::string name = entry.name == nullptr ? "" : entry.name;
    // The installer's registry search: the classes root (0), a raw value of
    // the 64-bit view (2 | 16).
    searches += "INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, " +
                std::string(name.empty() ? "" : "`Name`, ") + "`Type`) VALUES ('Search" + id + "', 0, '" +
                entry.key + "', " + (name.empty() ? "" : "'" + name + "', ") + "18)\n";
    searches += "INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('" + std::string(property) +
                "', 'Search" + id + "')\n";
    components += "      <Component Id=\"" + std::string(id) + "\" Guid=\"" +
                  StableGuid(std::string(entry.key) + "|" + name) + "\" Win64=\"yes\">\n        " +
                  ValueElement(entry, "", true) + "\n      </Component>\n";
    searches += "UPDATE `Component` SET `Condition` = 'NOT " + std::string(property) + " OR " + property +
                " = \"" + entry.text + "\"' WHERE `Component` = '" + id + "'\n";
  }
  fragment += components + "    </ComponentGroup>\n  </Fragment>\n</Wix>\n";
  return WriteText(argv[2], fragment) && WriteText(argv[3], searches) ? 0 : 1;
}
