// viewer_facts TEMPLATE OUTPUT: writes TEMPLATE to OUTPUT with the facts
// the viewer's data files share with the rest of Dravello put in, each
// from the one place that spells it:
//   {{MIME_TYPES}}          the six types for a .desktop file's MimeType=
//   {{MEDIA_TYPES}}         the same as AppStream <mediatype> elements
//   {{INVERT_LEVELS}}       the converter's default inversion, "true" or "false"
//   {{TRANSPARENT_COLOUR}}  the converter's default transparent colour, RRGGBB
// Run at build time; the build's data files are made with it.
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "desktop/viewer/viewer_settings.h"
#include "file_types/file_types.h"

namespace {

void Replace(std::string* text, const std::string& marker, const std::string& value) {
  for (size_t at = text->find(marker); at != std::string::npos; at = text->find(marker, at + value.size()))
    text->replace(at, marker.size(), value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: viewer_facts TEMPLATE OUTPUT\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    fprintf(stderr, "viewer_facts: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text = read.str();
  std::string mimeTypes, mediaTypes;
  for (const FileType& type : kFileTypes) {
    mimeTypes += std::string(type.mimeType) + ";";
    mediaTypes +=
        std::string(mediaTypes.empty() ? "" : "\n    ") + "<mediatype>" + type.mimeType + "</mediatype>";
  }
  const ViewerSettings defaults = DefaultViewerSettings();
  Replace(&text, "{{MIME_TYPES}}", mimeTypes);
  Replace(&text, "{{MEDIA_TYPES}}", mediaTypes);
  Replace(&text, "{{INVERT_LEVELS}}", defaults.invertLevels ? "true" : "false");
  Replace(&text, "{{TRANSPARENT_COLOUR}}", ColourText(defaults.transparentColor));
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    fprintf(stderr, "viewer_facts: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
