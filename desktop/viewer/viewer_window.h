// A window of the viewer: one file shown at a time (a picture, or a pack's
// gallery with the selected picture large), the others of its set a key
// away.
#pragma once

#include <adwaita.h>

#include <string>
#include <vector>

// A new window over `files` (paths), showing files[shown]. With one file,
// the set is the pictures and packs of its folder, in the file manager's
// order; with none, the window asks for a file.
GtkWindow* ViewerWindowNew(AdwApplication* application, const std::vector<std::string>& files, int shown);

// The files of the set for `files` as the file manager passes them: one
// file with the other pictures and packs of its folder, several as they
// are, each sorted in the file manager's natural order. *shown is where
// files[0] ended up.
std::vector<std::string> FilesToGoThrough(const std::vector<std::string>& files, int* shown);
