// Pack entry names from file names: the handheld reads them in code page 932
// (Shift-JIS), Linux hands them over in UTF-8.
#pragma once

#include <string>

// The code page 932 bytes of the UTF-8 name `name`. False when some
// character has no code page 932 form (or `name` is no UTF-8).
bool NameInCodePage932(const std::string& name, std::string* bytes);
// The UTF-8 of `name`, a pack entry's stored name (code page 932,
// NUL-terminated), for the user to read; a byte that is no character there
// becomes U+FFFD.
std::string NameFromCodePage932(const char* name);
