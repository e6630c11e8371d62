// dravello-viewer: the desktop viewer of the handheld's pictures and packs.
//
//   dravello-viewer [FILE...]
//
// One application (GApplication, unique on the session bus): each start
// with files opens a window over them in the running viewer.
#include <adwaita.h>

#include <string>
#include <vector>

#include "desktop/viewer/preferences.h"
#include "desktop/viewer/viewer_window.h"
#include "desktop/viewer/viewer_words.h"

namespace {

// A start without files: the list is empty, so the index 0 points at nothing. A window is built at
// each activation, so starting the viewer again adds one instead of raising the old one.
void OnActivate(GApplication* application, gpointer) {
  GtkWindow* window = ViewerWindowNew(ADW_APPLICATION(application), {}, 0);
  gtk_window_present(window);
}

// GApplication emits this in place of activate when files are named, in the running viewer even if
// a second process was started with them. All files of one start share one window.
void OnOpen(GApplication* application, GFile** files, gint count, const gchar*, gpointer) {
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    // Null for a file without a local path, as some URIs give; such files are left out. The vector
    // holds a copy of the string, so it can be freed at once, and g_free takes null.
    gchar* path = g_file_get_path(files[i]);
    if (path != nullptr) paths.push_back(path);
    g_free(path);
  }
  int shown = 0;
  const std::vector<std::string> set = FilesToGoThrough(paths, &shown);
  GtkWindow* window = ViewerWindowNew(ADW_APPLICATION(application), set, shown);
  gtk_window_present(window);
}

// `data` is the application, handed over by OnStartup along with the action entries.
void OnPreferences(GSimpleAction*, GVariant*, gpointer data) {
  GtkApplication* application = GTK_APPLICATION(data);
  ShowPreferences(gtk_application_get_active_window(application));
}

void OnAbout(GSimpleAction*, GVariant*, gpointer data) {
  GtkApplication* application = GTK_APPLICATION(data);
  GtkWidget* about = adw_about_window_new();
  adw_about_window_set_application_name(ADW_ABOUT_WINDOW(about), _("Dravello Viewer"));
  adw_about_window_set_application_icon(ADW_ABOUT_WINDOW(about), VIEWER_APPLICATION_ID);
  adw_about_window_set_version(ADW_ABOUT_WINDOW(about), DRAVELLO_VERSION);
  adw_about_window_set_developer_name(ADW_ABOUT_WINDOW(about), "Larkmoor");
  adw_about_window_set_copyright(ADW_ABOUT_WINDOW(about), "© 2026 Larkmoor");
  adw_about_window_set_license_type(ADW_ABOUT_WINDOW(about), GTK_LICENSE_MIT_X11);
  adw_about_window_set_comments(ADW_ABOUT_WINDOW(about), _("View P/ECE pictures and packs"));
  GtkWindow* parent = gtk_application_get_active_window(application);
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(about), parent);
  gtk_window_present(GTK_WINDOW(about));
}

// Makes g_application_run in main return without sending the windows a close request first.
void OnQuit(GSimpleAction*, GVariant*, gpointer data) { g_application_quit(G_APPLICATION(data)); }

// Runs once, in the process that owns the application's name, before the first activate or open,
// so the actions and keys are in place before a window is built. A start that hands its files to
// the running viewer does not come here.
void OnStartup(GApplication* application, gpointer) {
  const GActionEntry actions[] = {
      {"preferences", OnPreferences, nullptr, nullptr, nullptr, {}},
      {"about", OnAbout, nullptr, nullptr, nullptr, {}},
      {"quit", OnQuit, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(application), actions, G_N_ELEMENTS(actions), application);
  // Room for three keys and the null that ends the list for GTK; zoom-in fills all four places.
  struct Accels {
    const char* action;
    const char* keys[4];
  };
  // The app. actions are those added above; the win. ones must come from the window.
  const Accels accels[] = {
      {"app.preferences", {"<Control>comma", nullptr}},
      {"app.quit", {"<Control>q", nullptr}},
      {"win.close", {"<Control>w", nullptr}},
      {"win.open", {"<Control>o", nullptr}},
      {"win.save", {"<Control>s", nullptr}},
      {"win.export", {"<Control>e", nullptr}},
      {"win.copy", {"<Control>c", nullptr}},
      {"win.zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add", nullptr}},
      {"win.zoom-out", {"<Control>minus", "<Control>KP_Subtract", nullptr}},
      {"win.zoom-original", {"<Control>0", "<Control>KP_0", nullptr}},
  };
  for (const Accels& accel : accels)
    gtk_application_set_accels_for_action(GTK_APPLICATION(application), accel.action, accel.keys);
}

}  // namespace

int main(int argc, char** argv) {
  // GTK's cairo renderer unless the user names another: the pictures are
  // small and drawn pixel for pixel, and it starts without setting up GL
  // (which took the first window 60 ms longer to paint under Xvfb, where
  // GL is in software; tools/bench-viewer.sh).
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  SetUpViewerWords();
  g_set_application_name(_("Dravello Viewer"));
  // Without this flag GApplication turns file arguments away and OnOpen is never called.
  AdwApplication* application = adw_application_new(VIEWER_APPLICATION_ID, G_APPLICATION_HANDLES_OPEN);
  g_signal_connect(application, "startup", G_CALLBACK(OnStartup), nullptr);
  g_signal_connect(application, "activate", G_CALLBACK(OnActivate), nullptr);
  g_signal_connect(application, "open", G_CALLBACK(OnOpen), nullptr);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return status;
}
