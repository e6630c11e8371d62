// Prints a DLL's version information as Explorer reads it, through
// GetFileVersionInfo and VerQueryValue: the fixed numbers, the translations
// and, for each translation, the strings, one "NAME=VALUE" line each (UTF-8).
// The release stage compares them with what the release must carry.
// Usage: print_version_info FILE.dll
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const kStringNames[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                                       L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                                       L"ProductName",  L"ProductVersion"};

// The first conversion only measures the UTF-8 length, and the second fills a buffer of that size.
// Since the length of the text is passed explicitly, no terminating NUL is added, and one inside
// the text would be written out.
void PrintUtf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr,
                      nullptr);
  fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Overlays the translation array in the version block, so its layout must stay two adjacent 16-bit
// words, language first.
struct Translation {
  WORD language;
  WORD codePage;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fputs("usage: print_version_info FILE.dll\n", stderr);
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  if (size == 0) {
    fprintf(stderr, "no version information (error %lu)\n", GetLastError());
    return 1;
  }
  // The pointers VerQueryValueW hands out below point into this block, so it must outlive every
  // use of them.
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, block.data())) {
    fprintf(stderr, "GetFileVersionInfo failed (error %lu)\n", GetLastError());
    return 1;
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE) {
    fputs("no fixed version information\n", stderr);
    return 1;
  }
  // Each 32-bit half carries two numbers, the high word first: 0x00010002 prints as 1.2.
  printf("FILEVERSION=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
         fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
  printf("PRODUCTVERSION=%lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
         fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
         fixed->dwProductVersionLS & 0xFFFF);
  printf("FILETYPE=%lu\n", fixed->dwFileType);

  Translation* translations = nullptr;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                      &length)) {
    // Without a translation list the loop below runs zero times, and the program still ends with
    // status 0 after the fixed numbers.
    length = 0;
  }
  for (UINT t = 0; t < length / sizeof(Translation); ++t) {
    wchar_t prefix[16];
    // The string table's key is both words as four hex digits each: 0x0409 and 0x04b0 give
    // 040904b0. Eight digits and the NUL fit the 16 characters.
    swprintf(prefix, 16, L"%04x%04x", translations[t].language, translations[t].codePage);
    printf("Translation=%ls\n", prefix);
    for (const wchar_t* name : kStringNames) {
      const std::wstring path = std::wstring(L"\\StringFileInfo\\") + prefix + L"\\" + name;
      wchar_t* value = nullptr;
      UINT characters = 0;
      // A string the table lacks gets no line at all, which keeps it distinct from an empty one,
      // printed as a name with nothing after the equals sign.
      if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &characters))
        continue;
      // The count may or may not include the terminating NUL.
      std::wstring text(value, characters);
      // Dropping the counted NUL keeps it out of the output, as PrintUtf8 writes every character
      // it is given.
      if (!text.empty() && text.back() == L'\0') text.pop_back();
      PrintUtf8(std::wstring(prefix) + L"." + name + L"=" + text + L"\n");
    }
  }
  return 0;
}
