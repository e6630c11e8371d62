// Through the C library's iconv, whose CP932 table is Microsoft's own (the
// one the handheld's Windows tools wrote with): no table of our own to keep.
#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <vector>

#include "cli/entry_names.h"

bool NameInCodePage932(const std::string& name, std::string* bytes) {
  bytes->clear();
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> in(name.begin(), name.end());
  std::vector<char> out(name.size() * 2 + 8);
  char* from = in.data();
  size_t fromLeft = in.size();
  char* to = out.data();
  size_t toLeft = out.size();
  // No //TRANSLIT: a character without its own code is refused, not replaced.
  const size_t converted = iconv(converter, &from, &fromLeft, &to, &toLeft);
  const bool done = converted != static_cast<size_t>(-1) && fromLeft == 0 &&
                    iconv(converter, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!done || converted != 0) return false;  // a non-zero count: characters converted irreversibly
  bytes->assign(out.data(), static_cast<size_t>(to - out.data()));
  return true;
}

std::string NameFromCodePage932(const char* name) {
  std::string shown;
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return name;
  char* from = const_cast<char*>(name);
  size_t fromLeft = strlen(name);
  while (fromLeft > 0) {
    char out[64];
    char* to = out;
    size_t toLeft = sizeof out;
    const size_t converted = iconv(converter, &from, &fromLeft, &to, &toLeft);
    shown.append(out, static_cast<size_t>(to - out));
    if (converted == static_cast<size_t>(-1) && errno != E2BIG) {
      shown += "\xEF\xBF\xBD";
      ++from;
      --fromLeft;
    }
  }
  iconv_close(converter);
  return shown;
}
