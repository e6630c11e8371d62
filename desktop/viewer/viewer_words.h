// The viewer's words: the converter's words for what went wrong (its
// functions in cli/messages.cpp make them, in English), and the viewer's
// own, all through gettext (the domain dravello-viewer, Japanese and
// English, following the locale).
#pragma once

#include <libintl.h>

#include <string>

#define _(text) gettext(text)
#define N_(text) text

inline constexpr const char* kViewerTextDomain = "dravello-viewer";

// Binds the text domain to the locale folder beside the program
// (PREFIX/share/locale for PREFIX/bin/dravello-viewer, which the build tree
// mirrors) and sets the locale from the environment.
void SetUpViewerWords();

// A picture whose header declares more pixel data than the file holds
// (less than half of it there), in English like the converter's words.
std::string DamagedPicture();

// The converter's English words for the user, in the locale's language:
// a phrase of its own, or a phrase with the system's words after it
// ("cannot be read: No such file or directory").
std::string ShownWords(const std::string& english);

// "3 pictures written to out/", as the converter's summary line has it;
// `skipped` files that were there already and `failed` ones noted after.
std::string WrittenSummary(int written, int skipped, int failed, const std::string& place);

// "cannot write PATH: WORDS", the converter's words for a file it cannot
// write.
std::string CannotWriteWords(const std::string& path, const std::string& words);
