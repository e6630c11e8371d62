/*
 * Makes the viewer's messages through gettext. SetUpViewerWords has to run first, since every
 * later lookup relies on the locale and default text domain it sets. DamagedPicture stays in
 * English for ShownWords to translate, while WrittenSummary and CannotWriteWords look up their own
 * formats.
 */
#include "desktop/viewer/viewer_words.h"

#include <glib.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include "cli/messages.h"

namespace {

// Words the converter puts in front of the system's words.
const char* const kWithSystemWords[] = {
    N_("cannot be read: %s"),
};

std::string Formatted(const char* format, const std::string& value) {
  gchar* text = g_strdup_printf(format, value.c_str());
  std::string formatted = text;
  g_free(text);
  return formatted;
}

}  // namespace

void SetUpViewerWords() {
  setlocale(LC_ALL, "");
  gchar* program = g_file_read_link("/proc/self/exe", nullptr);
  std::string folder = LOCALEDIR;
  if (program != nullptr) {
    gchar* bin = g_path_get_dirname(program);
    gchar* prefix = g_path_get_dirname(bin);
    gchar* locale = g_build_filename(prefix, "share", "locale", nullptr);
    // LOCALEDIR stays in use when the link cannot be read or no such folder exists.
    if (g_file_test(locale, G_FILE_TEST_IS_DIR)) folder = locale;
    g_free(locale);
    g_free(prefix);
    g_free(bin);
    g_free(program);
  }
  bindtextdomain(kViewerTextDomain, folder.c_str());
  // GTK takes UTF-8 text, whatever character set the locale names.
  bind_textdomain_codeset(kViewerTextDomain, "UTF-8");
  textdomain(kViewerTextDomain);
}

std::string DamagedPicture() {
  return "damaged P/ECE picture: the file holds less than half of the pixel data its header declares";
}

std::string ShownWords(const std::string& english) {
  const char* translated = gettext(english.c_str());
  // Compares the characters, not pointers: equal text means no translation was found, so the
  // formats are tried.
  if (english != translated) return translated;
  for (const char* format : kWithSystemWords) {
    // For "cannot be read: %s" the prefix is the 16 characters before %s; what follows them in
    // `english` goes into the translated format unchanged.
    const std::string prefix(format, g_strstr_len(format, -1, "%s") - format);
    if (english.compare(0, prefix.size(), prefix) == 0)
      return Formatted(_(format), english.substr(prefix.size()));
  }
  return english;
}

std::string WrittenSummary(int written, int skipped, int failed, const std::string& place) {
  gchar* line = g_strdup_printf(ngettext("%d picture written to %s", "%d pictures written to %s", written),
                                written, place.c_str());
  std::string summary = line;
  g_free(line);
  std::string notes;
  if (skipped > 0) {
    gchar* note =
        g_strdup_printf(ngettext("%d skipped: already there", "%d skipped: already there", skipped), skipped);
    notes = note;
    g_free(note);
  }
  if (failed > 0) {
    gchar* note = g_strdup_printf(ngettext("%d failed", "%d failed", failed), failed);
    // Skipped 1 and failed 2 give " (1 skipped: already there; 2 failed)" after the summary.
    notes += (notes.empty() ? "" : "; ") + std::string(note);
    g_free(note);
  }
  return notes.empty() ? summary : summary + " (" + notes + ")";
}

// `words` is inserted as given, so the caller translates it beforehand.
std::string CannotWriteWords(const std::string& path, const std::string& words) {
  gchar* text = g_strdup_printf(_("cannot write %s: %s"), path.c_str(), words.c_str());
  std::string line = text;
  g_free(text);
  return line;
}
