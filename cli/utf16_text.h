// UTF-8, the converter's text inside, and UTF-16, the text of Windows' wide
// calls. Windows only.
#pragma once

#include <string>

// Invalid UTF-8 becomes U+FFFD, as Windows converts it.
std::wstring WideFromUtf8(const std::string& text);
// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& text);
