// Pack entry names from file names: the handheld reads them in code page 932
// (Shift-JIS), Linux hands them over in UTF-8.
#pragma once

#include <string>

// The code page 932 bytes of the UTF-8 name `name`. False when some
// character has no code page 932 form (or `name` is no UTF-8).
bool NameInCodePage932(const std::string& name, std::string* bytes);
