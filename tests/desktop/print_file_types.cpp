// print_file_types: the table of file types (file_types/file_types.h), one
// line a type, fields apart by tabs: extension, MIME type, name, Japanese
// name, acronym, "picture" or "pack", "magic" or "name". The build tree's
// test checks every file that names the types against it.
#include <stdio.h>

#include "file_types/file_types.h"

int main() {
  for (const FileType& type : kFileTypes)
    printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", type.extension, type.mimeType, type.name, type.japaneseName,
           type.acronym, type.picture ? "picture" : "pack", type.hasMagic ? "magic" : "name");
  return 0;
}
