// The program's entry on Windows. A narrow main would get its arguments in
// the ANSI code page, with "?" for every character outside it; wmain gets
// them as typed, and they are handed on in UTF-8, as on other systems.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "cli/dravello_main.h"
#include "cli/utf16_text.h"

int wmain(int argc, wchar_t** argv) {
  // Whatever still goes through the C library's streams keeps its bytes:
  // no line end turned into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  return DravelloMain(argc, pointers.data());
}
