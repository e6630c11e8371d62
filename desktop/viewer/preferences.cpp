/*
 * Builds a new preferences window at each call and shows it. ShowPreferences makes one GSettings
 * object, fills three groups with rows from SwitchRow and ColourRow, and hands the object to the
 * window to keep. The switches are bound to their keys in both directions. The colour is stored as
 * text, so ShowColour reads it into the button once and OnColourChosen writes each choice back.
 */
#include "desktop/viewer/preferences.h"

#include <adwaita.h>

#include "desktop/viewer/viewer_settings.h"
#include "desktop/viewer/viewer_words.h"

namespace {

// A row with a switch bound to `key`; the row names the switch for screen
// readers (it is the row's activatable widget, labelled by its title).
GtkWidget* SwitchRow(GSettings* settings, const char* key, const char* title, const char* subtitle) {
  GtkWidget* row = adw_action_row_new();
  adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
  // The underscore in the title then marks the letter that works the row from the keyboard.
  adw_preferences_row_set_use_underline(ADW_PREFERENCES_ROW(row), TRUE);
  if (subtitle != nullptr) adw_action_row_set_subtitle(ADW_ACTION_ROW(row), subtitle);
  GtkWidget* toggle = gtk_switch_new();
  gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
  // Sets the switch from the key now and keeps both in step from then on, so no handler is needed.
  // The binding also greys out the switch when the key is not writable.
  g_settings_bind(settings, key, toggle, "active", G_SETTINGS_BIND_DEFAULT);
  adw_action_row_add_suffix(ADW_ACTION_ROW(row), toggle);
  // A click anywhere in the row then works the switch.
  adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), toggle);
  return row;
}

void ShowColour(GtkColorChooser* chooser, GSettings* settings) {
  gchar* text = g_settings_get_string(settings, kTransparentColourKey);
  uint32_t colour = 0;
  // Text that is not six hexadecimal digits leaves the button's colour as it was.
  if (ColourFromText(text, &colour)) {
    // Each byte becomes a share of 255: "336699" gives 0.2, 0.4 and 0.6.
    const GdkRGBA rgba = {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                          (colour & 0xFF) / 255.0f, 1};
    gtk_color_chooser_set_rgba(chooser, &rgba);
  }
  g_free(text);
}

void OnColourChosen(GtkColorButton* button, gpointer data) {
  GdkRGBA rgba;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
  // Adding 0.5 rounds instead of cutting off, so a byte divided by 255 in ShowColour comes back as
  // the same byte: 0.2 gives 51, and 1 gives 255.
  auto part = [](float value) { return static_cast<uint32_t>(value * 255 + 0.5f) & 0xFF; };
  const uint32_t colour = part(rgba.red) << 16 | part(rgba.green) << 8 | part(rgba.blue);
  g_settings_set_string(G_SETTINGS(data), kTransparentColourKey, ColourText(colour).c_str());
}

GtkWidget* ColourRow(GSettings* settings) {
  GtkWidget* row = adw_action_row_new();
  adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), _("_Transparent colour"));
  adw_preferences_row_set_use_underline(ADW_PREFERENCES_ROW(row), TRUE);
  adw_action_row_set_subtitle(
      ADW_ACTION_ROW(row),
      _("The colour of transparent pixels without the checkerboard, and in saved PNG files"));
  GtkWidget* button = gtk_color_button_new();
  // The key holds only red, green and blue, so an alpha chosen here would be lost.
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(button), FALSE);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  ShowColour(GTK_COLOR_CHOOSER(button), settings);
  // The handler gets `settings` without a reference of its own; the one stored on the window in
  // ShowPreferences keeps it alive.
  g_signal_connect(button, "color-set", G_CALLBACK(OnColourChosen), settings);
  adw_action_row_add_suffix(ADW_ACTION_ROW(row), button);
  adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), button);
  return row;
}

}  // namespace

void ShowPreferences(GtkWindow* parent) {
  // GLib ends the program if no schema of this name is installed.
  GSettings* settings = g_settings_new(VIEWER_APPLICATION_ID);
  GtkWidget* window = adw_preferences_window_new();
  gtk_window_set_title(GTK_WINDOW(window), _("Preferences"));
  // Without a parent the window stands alone and blocks no other.
  if (parent != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  }
  adw_preferences_window_set_search_enabled(ADW_PREFERENCES_WINDOW(window), FALSE);
  GtkWidget* page = adw_preferences_page_new();
  adw_preferences_page_set_title(ADW_PREFERENCES_PAGE(page), _("General"));
  adw_preferences_page_set_icon_name(ADW_PREFERENCES_PAGE(page), "preferences-system-symbolic");

  GtkWidget* pictures = adw_preferences_group_new();
  adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(pictures), _("Pictures"));
  adw_preferences_group_add(ADW_PREFERENCES_GROUP(pictures),
                            SwitchRow(settings, kInvertKey, _("Show level 0 as _white"),
                                      _("As on the handheld's screen; off, level 0 is black")));
  adw_preferences_group_add(ADW_PREFERENCES_GROUP(pictures), ColourRow(settings));
  adw_preferences_group_add(ADW_PREFERENCES_GROUP(pictures),
                            SwitchRow(settings, kCheckerboardKey, _("_Checkerboard under transparent pixels"),
                                      _("Off, transparent pixels show in the transparent colour")));
  adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(pictures));

  GtkWidget* kinds = adw_preferences_group_new();
  adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(kinds), _("Files without identifying bytes"));
  adw_preferences_group_set_description(ADW_PREFERENCES_GROUP(kinds),
                                        _("Files named .pid and .psp are always opened as icons and sprites; "
                                          "these open any file of such a size"));
  adw_preferences_group_add(ADW_PREFERENCES_GROUP(kinds),
                            SwitchRow(settings, kIconsKey, _("PID _icons"), _("Every file of 256 bytes")));
  adw_preferences_group_add(
      ADW_PREFERENCES_GROUP(kinds),
      SwitchRow(settings, kSpritesKey, _("PSP _sprites"), _("Every file of a multiple of 24 bytes")));
  adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(kinds));

  GtkWidget* saving = adw_preferences_group_new();
  adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(saving), _("Saved PNG files"));
  adw_preferences_group_add(
      ADW_PREFERENCES_GROUP(saving),
      SwitchRow(settings, kTransparentPngKey, _("Transparent colour really _transparent"),
                _("As the converter's --png-transparency")));
  adw_preferences_page_add(ADW_PREFERENCES_PAGE(page), ADW_PREFERENCES_GROUP(saving));

  adw_preferences_window_add(ADW_PREFERENCES_WINDOW(window), ADW_PREFERENCES_PAGE(page));
  // Passes the reference from g_settings_new to the window, which releases it when it is
  // finalized. Releasing it here as well would leave the colour button with a dangling pointer.
  g_object_set_data_full(G_OBJECT(window), "settings", settings, g_object_unref);
  gtk_window_present(GTK_WINDOW(window));
}
