// Through Windows' own conversion: UTF-8 to UTF-16, then to code page 932
// with no best-fit characters, so that a character without its own code is
// refused rather than replaced by a look-alike.
#include <windows.h>

#include <vector>

#include "cli/entry_names.h"

bool NameInCodePage932(const std::string& name, std::string* bytes) {
  bytes->clear();
  if (name.empty()) return true;
  const int length = static_cast<int>(name.size());
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
  if (wideLength <= 0) return false;
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(), wideLength);
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0,
                                       nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  std::vector<char> out(static_cast<size_t>(size));
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(), size, nullptr,
                      &usedDefault);
  if (usedDefault) return false;
  bytes->assign(out.begin(), out.end());
  return true;
}
