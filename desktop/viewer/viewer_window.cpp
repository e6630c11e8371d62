/*
 * Builds the viewer's window and runs it: one Viewer record, handed as user data to the signal and
 * action handlers, holds the widgets, the list of files and the file now open. ViewerWindowNew
 * makes the widgets and then calls ShowFile, which reads a file, resets the per-picture caches and
 * picks the page to show. ShowSelected puts one picture in the large view and refreshes details,
 * title and actions. A pack also fills the gallery, whose cells get their pixels from the same
 * cache. Saving, exporting, copying and dragging make PNG bytes anew from the picture with the
 * settings in force, not from the screen's pixels.
 */
#include "desktop/viewer/viewer_window.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <memory>

#include "cli/messages.h"
#include "desktop/viewer/opened_file.h"
#include "desktop/viewer/picture_view.h"
#include "desktop/viewer/viewer_settings.h"
#include "desktop/viewer/viewer_words.h"
#include "file_types/file_types.h"

namespace {

// The side of a gallery's picture cell, and how far a small picture is
// enlarged there.
const int kGalleryCell = 96;
// Without this limit a tiny picture would be blown up to fill the cell. At 4, one 16 pixels wide
// takes at most 64 of the cell's 96.
const double kGalleryLargestZoom = 4;

struct Viewer {
  GtkWindow* window;
  AdwToastOverlay* toasts;
  AdwWindowTitle* title;
  // The names are those given to gtk_stack_add_named in ViewerWindowNew; ShowPage looks pages up
  // by them.
  GtkStack* content;  // "empty", "failed", "shown"
  AdwStatusPage* failedPage;
  GtkPaned* paned;
  GtkWidget* galleryPane;
  GtkGridView* gallery;
  GtkStringList* galleryNames;
  GtkSingleSelection* selection;
  GtkLabel* galleryCount;
  GtkStack* selectedStack;  // "picture", "failed"
  DravelloPictureView* picture;
  AdwStatusPage* selectedFailed;
  GtkLabel* zoomLabel;
  // Filled by row number in DetailsButton and written by the same numbers in UpdateDetails: kind,
  // size, depth, transparency, file size.
  GtkLabel* details[5];
  GSettings* settings;
  // A copy of the settings as last read. OnSettingsChanged renews it, so pictures and PNGs made
  // afterwards follow the new values.
  ViewerSettings in_force;
  std::vector<std::string> files;
  // An index into files, or -1 as long as no file has been opened from the list.
  int current;
  OpenedFile opened;
  // It is -1 when nothing is selected, as before the first file or after one that failed to open.
  int selected;                       // the picture shown large, an index into opened.pictures
  std::vector<PicturePixels> pixels;  // of opened.pictures, made when first shown
  // The reason when making the pixels failed, else empty. It is kept apart from the picture's own
  // failure, which comes from reading the file.
  std::vector<std::string> pixelFailure;
};

// The last part of the path as valid UTF-8 for labels. Bytes that don't convert are replaced, so
// the result is for showing and can't serve to open the file.
std::string DisplayName(const std::string& path) {
  gchar* name = g_filename_display_basename(path.c_str());
  std::string shown = name;
  g_free(name);
  return shown;
}

// Like DisplayName, but with the whole path kept; also for showing only.
std::string DisplayPath(const std::string& path) {
  gchar* name = g_filename_display_name(path.c_str());
  std::string shown = name;
  g_free(name);
  return shown;
}

// The overlay takes over the toast, so there is nothing to release here. The timeout is in
// seconds.
void Toast(Viewer* viewer, const std::string& text) {
  AdwToast* toast = adw_toast_new(text.c_str());
  adw_toast_set_timeout(toast, 5);
  adw_toast_overlay_add_toast(viewer->toasts, toast);
}

// Buttons and menu items bound to the action by name follow its enabled state, so this one call
// greys them out or brings them back together. A name that isn't in the window's action map is
// passed over.
void EnableAction(Viewer* viewer, const char* name, bool enabled) {
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(viewer->window), name);
  if (action != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
}

// Gives nullptr both when nothing is selected and when the selected picture could not be read. The
// pointer leads into opened.pictures and goes stale as soon as ShowFile replaces opened, so it
// must not be kept across a dialog.
const ShownPicture* SelectedPicture(Viewer* viewer) {
  if (viewer->selected < 0 || viewer->selected >= static_cast<int>(viewer->opened.pictures.size()))
    return nullptr;
  const ShownPicture& picture = viewer->opened.pictures[viewer->selected];
  return picture.failure.empty() ? &picture : nullptr;
}

// The picture's pixels for the screen, made once.
const PicturePixels* PixelsOf(Viewer* viewer, int index, std::string* failure) {
  // The index is not checked here; callers pass one that lies within opened.pictures.
  const ShownPicture& picture = viewer->opened.pictures[index];
  if (!picture.failure.empty()) {
    *failure = picture.failure;
    return nullptr;
  }
  // Made only if there are neither pixels nor a remembered failure. A picture that failed once is
  // therefore not tried again each time its cell scrolls into view; ShowFile clears both vectors
  // and so allows a new try.
  if (viewer->pixels[index].pixels == nullptr && viewer->pixelFailure[index].empty())
    MakePicturePixels(picture, viewer->in_force, &viewer->pixels[index], &viewer->pixelFailure[index]);
  *failure = viewer->pixelFailure[index];
  // The pointer leads into the cache and holds until ShowFile assigns the vector anew.
  return viewer->pixels[index].pixels != nullptr ? &viewer->pixels[index] : nullptr;
}

// Shows the stack's page `name` and hides the others, so that the
// accessibility tree (which GTK 4.8 gives the hidden pages too) has only
// what is on the screen.
void ShowPage(GtkStack* stack, const char* name) {
  // The name must be one of the stack's pages, as the result is used unchecked.
  GtkWidget* shown = gtk_stack_get_child_by_name(stack, name);
  // GTK won't make a hidden child the visible one, so the page is made visible before the switch.
  // The others are hidden only after it; hiding the current page first would make the stack choose
  // a page by itself.
  gtk_widget_set_visible(shown, TRUE);
  gtk_stack_set_visible_child(stack, shown);
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(stack)); child != nullptr;
       child = gtk_widget_get_next_sibling(child))
    if (child != shown) gtk_widget_set_visible(child, FALSE);
}

// A kind that is neither Icon nor Sprite gets the PGD type's name, so a new kind needs its own
// case here. The returned text belongs to gettext or to the type table and is not freed.
const char* KindName(ImageKind kind) {
  const FileType& type = kind == Icon ? kIconFileType : kind == Sprite ? kSpriteFileType : kPgdFileType;
  return gettext(type.name);
}

// Fills the popover's values from the selected picture, or blanks them when there is none to
// describe, so that the last picture's values don't linger.
void UpdateDetails(Viewer* viewer) {
  const ShownPicture* picture = SelectedPicture(viewer);
  if (picture == nullptr) {
    for (GtkLabel* label : viewer->details) gtk_label_set_text(label, "");
    return;
  }
  const PictureDescription& d = picture->description;
  gchar* size = g_strdup_printf(_("%d × %d pixels"), d.width, d.height);
  gchar* depth = g_strdup_printf(ngettext("%d bit", "%d bits", d.depth), d.depth);
  // Counts this one picture's bytes, so in a pack it is the entry's size and not the whole pack's.
  // The long format adds the exact count to the rounded one.
  gchar* bytes = g_format_size_full(picture->bytes.size(), G_FORMAT_SIZE_LONG_FORMAT);
  // The mask is asked for first: a masked picture is reported as having a mask plane even if
  // PictureHasTransparency would hold for it too.
  const char* transparency = d.masked                    ? _("a mask plane")
                             : PictureHasTransparency(d) ? _("transparent pixels")
                                                         : _("none");
  gtk_label_set_text(viewer->details[0], KindName(d.kind));
  gtk_label_set_text(viewer->details[1], size);
  gtk_label_set_text(viewer->details[2], depth);
  gtk_label_set_text(viewer->details[3], transparency);
  gtk_label_set_text(viewer->details[4], bytes);
  g_free(size);
  g_free(depth);
  g_free(bytes);
}

// Called back by the large view, with the viewer as context, when its zoom changes. A factor of
// 1.5 reads "150 %"; fractions of a percent are rounded off.
void UpdateZoomLabel(void* context) {
  Viewer* viewer = static_cast<Viewer*>(context);
  gchar* text = g_strdup_printf("%.0f %%", PictureViewZoomFactor(viewer->picture) * 100);
  gtk_label_set_text(viewer->zoomLabel, text);
  g_free(text);
}

// The title is the file's name, or the program's when no file is listed. The subtitle tells the
// place in the pack if a pack's picture is selected, such as "name (3 of 12)", and otherwise the
// place among several files, such as "2 of 5". A pack's entry takes precedence, so the file count
// isn't shown then. Both count from 1.
void UpdateTitle(Viewer* viewer) {
  const std::string name =
      viewer->files.empty() ? _("Dravello Viewer") : DisplayName(viewer->files[viewer->current]);
  gtk_window_set_title(viewer->window, name.c_str());
  adw_window_title_set_title(viewer->title, name.c_str());
  std::string subtitle;
  if (viewer->opened.kind == kOpenedPack && viewer->selected >= 0) {
    gchar* text = g_strdup_printf(_("%s (%d of %d)"), viewer->opened.pictures[viewer->selected].name.c_str(),
                                  viewer->selected + 1, static_cast<int>(viewer->opened.pictures.size()));
    subtitle = text;
    g_free(text);
  } else if (viewer->files.size() > 1) {
    gchar* text = g_strdup_printf(_("%d of %d"), viewer->current + 1, static_cast<int>(viewer->files.size()));
    subtitle = text;
    g_free(text);
  }
  adw_window_title_set_subtitle(viewer->title, subtitle.c_str());
}

// Must run after each change of opened, selected, files or current, since the actions' enabled
// state is derived from these.
void UpdateActions(Viewer* viewer) {
  const bool shown = SelectedPicture(viewer) != nullptr;
  for (const char* name : {"save", "copy", "zoom-in", "zoom-out", "zoom-original", "zoom-fit"})
    EnableAction(viewer, name, shown);
  // Exporting needs only one readable picture in the file, whether or not the selected one is
  // readable.
  bool any = false;
  for (const ShownPicture& picture : viewer->opened.pictures) any = any || picture.failure.empty();
  EnableAction(viewer, "export", any);
  const int count = static_cast<int>(viewer->files.size());
  EnableAction(viewer, "previous", viewer->current > 0);
  // With an empty list, current is -1 and count 0, so 0 < 0 is false and "next" stays off; with 3
  // files it is on for indices 0 and 1.
  EnableAction(viewer, "next", viewer->current + 1 < count);
  EnableAction(viewer, "first", viewer->current > 0);
  EnableAction(viewer, "last", viewer->current + 1 < count);
}

// Shows opened.pictures[index] large.
void ShowSelected(Viewer* viewer, int index) {
  // Set before anything else, as UpdateDetails, UpdateTitle and UpdateActions below read it.
  viewer->selected = index;
  std::string failure;
  const PicturePixels* pixels = index >= 0 ? PixelsOf(viewer, index, &failure) : nullptr;
  if (pixels != nullptr) {
    const ShownPicture& picture = viewer->opened.pictures[index];
    // The view is given the cached pixels and told whether transparency has to be reckoned with.
    PictureViewShow(viewer->picture, *pixels, PictureHasTransparency(picture.description));
    gtk_accessible_update_property(GTK_ACCESSIBLE(viewer->picture), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   picture.name.c_str(), -1);
    ShowPage(viewer->selectedStack, "picture");
  } else {
    // A view without pixels replaces the previous picture, so that copying or dragging can't pick
    // up the texture of the one shown before.
    PictureViewShow(viewer->picture, PicturePixels{0, 0, nullptr, 0}, false);
    if (index >= 0)
      adw_status_page_set_title(viewer->selectedFailed, viewer->opened.pictures[index].name.c_str());
    adw_status_page_set_description(viewer->selectedFailed, ShownWords(failure).c_str());
    ShowPage(viewer->selectedStack, "failed");
  }
  UpdateDetails(viewer);
  UpdateTitle(viewer);
  UpdateActions(viewer);
}

// Builds the line under the gallery, for example "5 pictures, 1 damaged, 2 other entries". The
// first part is there even when it is 0; the other two appear only when above 0.
std::string CountText(const OpenedFile& opened) {
  int shown = 0, failed = 0;
  // The conditional yields the counter itself, so the increment applies to whichever of the two
  // was chosen.
  for (const ShownPicture& picture : opened.pictures) (picture.failure.empty() ? shown : failed)++;
  gchar* text = g_strdup_printf(ngettext("%d picture", "%d pictures", shown), shown);
  std::string line = text;
  g_free(text);
  if (failed > 0) {
    text = g_strdup_printf(ngettext("%d damaged", "%d damaged", failed), failed);
    line += std::string(", ") + text;
    g_free(text);
  }
  if (opened.otherEntries > 0) {
    text = g_strdup_printf(ngettext("%u other entry", "%u other entries", opened.otherEntries),
                           opened.otherEntries);
    line += std::string(", ") + text;
    g_free(text);
  }
  return line;
}

// Opens files[index] into the window, keeping the pack's selection when
// `keepSelection` (the settings changed).
void ShowFile(Viewer* viewer, int index, bool keepSelection) {
  // Read before selected is reset below; afterwards the old position would be lost.
  const int selected = keepSelection ? viewer->selected : 0;
  viewer->current = index;
  // Replacing opened invalidates each pointer into the old pictures, so the two caches are reset
  // straight after, to the new count.
  viewer->opened = OpenPictureFile(viewer->files[index], viewer->in_force);
  const size_t count = viewer->opened.pictures.size();
  viewer->pixels.assign(count, PicturePixels{0, 0, nullptr, 0});
  viewer->pixelFailure.assign(count, std::string());
  // Leaves nothing selected while the models change, so a file that fails to open shows no details
  // and OnSelectionChanged doesn't take a new picture for the one already shown.
  viewer->selected = -1;
  // The gallery's model, emptied first so that no cell is bound to a
  // picture that is gone.
  const guint before = g_list_model_get_n_items(G_LIST_MODEL(viewer->galleryNames));
  gtk_string_list_splice(viewer->galleryNames, 0, before, nullptr);
  switch (viewer->opened.kind) {
    case kOpenedFailed:
      adw_status_page_set_title(viewer->failedPage, DisplayName(viewer->files[index]).c_str());
      adw_status_page_set_description(viewer->failedPage, ShownWords(viewer->opened.failure).c_str());
      ShowPage(viewer->content, "failed");
      // Takes the former file's picture out of the large view, since ShowSelected isn't called on
      // this path. For the same reason the three updates are called here directly.
      PictureViewShow(viewer->picture, PicturePixels{0, 0, nullptr, 0}, false);
      UpdateDetails(viewer);
      UpdateTitle(viewer);
      UpdateActions(viewer);
      break;
    case kOpenedPicture:
      // A single picture needs no gallery; with the pane hidden the picture gets the whole width.
      gtk_widget_set_visible(viewer->galleryPane, FALSE);
      ShowPage(viewer->content, "shown");
      ShowSelected(viewer, 0);
      break;
    case kOpenedPack: {
      std::vector<const char*> names;
      for (const ShownPicture& picture : viewer->opened.pictures) names.push_back(picture.name.c_str());
      // The splice expects an array ended by a null pointer. It copies the strings, so the array
      // may go when this case ends.
      names.push_back(nullptr);
      // Filling the list makes the grid bind cells, and OnCellBind looks up opened and the caches
      // by position. They must therefore be complete by now, and the names must stand in the order
      // of opened.pictures.
      gtk_string_list_splice(viewer->galleryNames, 0, 0, names.data());
      gtk_label_set_text(viewer->galleryCount, CountText(viewer->opened).c_str());
      gtk_widget_set_visible(viewer->galleryPane, TRUE);
      ShowPage(viewer->content, "shown");
      // The kept position may no longer exist if the file has changed on disk. Position 3 is kept
      // in a pack of 12 pictures, but falls back to 0 if the pack now has 2.
      const int wanted = selected >= 0 && selected < static_cast<int>(count) ? selected : 0;
      gtk_single_selection_set_selected(viewer->selection, static_cast<guint>(wanted));
      // Called directly because the selection emits no signal when the wanted position is selected
      // already, which autoselect can have brought about for the first item.
      ShowSelected(viewer, wanted);
      break;
    }
  }
  if (viewer->opened.kind == kOpenedPack)
    gtk_widget_grab_focus(GTK_WIDGET(viewer->gallery));
  else
    gtk_widget_grab_focus(GTK_WIDGET(viewer->picture));
}

// The gallery's selection drives the large view. An emptied gallery reports an invalid position,
// which is ignored, and a position that is already shown isn't drawn a second time.
void OnSelectionChanged(GtkSingleSelection* selection, guint, guint, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  const guint position = gtk_single_selection_get_selected(selection);
  if (position == GTK_INVALID_LIST_POSITION || position >= viewer->opened.pictures.size()) return;
  if (static_cast<int>(position) != viewer->selected) ShowSelected(viewer, static_cast<int>(position));
}

// The gallery's cells: the picture, small, and its entry's name.
void OnCellSetup(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  // OnCellBind and OnCellUnbind find their way by this layout: the box's first child is the stack
  // and the next one the name label. A change to the order or to the page names must be made there
  // too.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_margin_top(box, 6);
  gtk_widget_set_margin_bottom(box, 6);
  GtkWidget* stack = gtk_stack_new();
  gtk_widget_set_size_request(stack, kGalleryCell, kGalleryCell);
  GtkWidget* view = PictureViewNew();
  PictureViewSetLargestFitZoom(DRAVELLO_PICTURE_VIEW(view), kGalleryLargestZoom);
  gtk_stack_add_named(GTK_STACK(stack), view, "picture");
  GtkWidget* damaged = gtk_image_new_from_icon_name("image-missing-symbolic");
  gtk_accessible_update_property(GTK_ACCESSIBLE(damaged), GTK_ACCESSIBLE_PROPERTY_LABEL, _("Damaged"), -1);
  gtk_image_set_pixel_size(GTK_IMAGE(damaged), 48);
  gtk_widget_add_css_class(damaged, "dim-label");
  gtk_stack_add_named(GTK_STACK(stack), damaged, "failed");
  GtkWidget* name = gtk_label_new("");
  // Cut in the middle, so that the start and the end of a long name, with its extension, can still
  // be read; the tooltip of an undamaged picture has the full name.
  gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(name), 14);
  gtk_box_append(GTK_BOX(box), stack);
  gtk_box_append(GTK_BOX(box), name);
  gtk_list_item_set_child(item, box);
}

// GTK reuses cells for other positions, so whatever one picture sets must be set or cleared for
// the next one too, in both branches below.
void OnCellBind(GtkSignalListItemFactory*, GtkListItem* item, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  const guint position = gtk_list_item_get_position(item);
  if (position >= viewer->opened.pictures.size()) return;
  const ShownPicture& picture = viewer->opened.pictures[position];
  GtkWidget* box = gtk_list_item_get_child(item);
  GtkWidget* stack = gtk_widget_get_first_child(box);
  GtkWidget* name = gtk_widget_get_next_sibling(stack);
  gtk_label_set_text(GTK_LABEL(name), picture.name.c_str());
  std::string failure;
  const PicturePixels* pixels = PixelsOf(viewer, static_cast<int>(position), &failure);
  DravelloPictureView* view = DRAVELLO_PICTURE_VIEW(gtk_stack_get_child_by_name(GTK_STACK(stack), "picture"));
  // Set at each bind: after a settings change ShowFile refills the list, and the cells are bound
  // anew with the new value.
  PictureViewSetCheckerboard(view, viewer->in_force.checkerboard);
  gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL, picture.name.c_str(),
                                 -1);
  if (pixels != nullptr) {
    PictureViewShow(view, *pixels, PictureHasTransparency(picture.description));
    ShowPage(GTK_STACK(stack), "picture");
    gtk_widget_set_tooltip_text(box, picture.name.c_str());
    // The empty description wipes out the failure words that the cell may have carried for a
    // damaged picture before.
    gtk_accessible_update_property(GTK_ACCESSIBLE(box), GTK_ACCESSIBLE_PROPERTY_LABEL, picture.name.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "", -1);
  } else {
    // Clears the view on the hidden page, so that no earlier picture stays in it.
    PictureViewShow(view, PicturePixels{0, 0, nullptr, 0}, false);
    ShowPage(GTK_STACK(stack), "failed");
    const std::string words = ShownWords(failure);
    gtk_widget_set_tooltip_text(box, words.c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(box), GTK_ACCESSIBLE_PROPERTY_LABEL, picture.name.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, words.c_str(), -1);
  }
}

// Lets go of the picture when the cell scrolls away or the list is emptied, before the cell is
// used for another position.
void OnCellUnbind(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  GtkWidget* stack = gtk_widget_get_first_child(gtk_list_item_get_child(item));
  PictureViewShow(DRAVELLO_PICTURE_VIEW(gtk_stack_get_child_by_name(GTK_STACK(stack), "picture")),
                  PicturePixels{0, 0, nullptr, 0}, false);
}

// --- Saving, exporting, copying, dragging

bool MakePng(Viewer* viewer, const ShownPicture& picture, std::vector<uint8_t>* png, std::string* failure) {
  // Uses the settings in force at this moment, so save, export, copy and drag give the same bytes
  // for the same picture.
  return MakePictureFilePng(picture, viewer->in_force, png, failure);
}

// The folder the converter writes beside: the file's own.
GFile* FileFolder(Viewer* viewer) {
  // Needs a file to be open, as current is used as an index. The caller owns the returned folder
  // and releases it.
  GFile* file = g_file_new_for_path(viewer->files[viewer->current].c_str());
  GFile* folder = g_file_get_parent(file);
  g_object_unref(file);
  return folder;
}

// Replaces the file's whole content if it already exists, without a backup and without checking
// whether it changed meanwhile. On failure words gets GLib's message, copied before the error is
// freed; on success words is left as it was.
bool WritePng(const std::string& path, const std::vector<uint8_t>& png, std::string* words) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool written = g_file_replace_contents(file, reinterpret_cast<const char*>(png.data()), png.size(),
                                               nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, nullptr, &error);
  if (!written) {
    *words = error->message;
    g_error_free(error);
  }
  g_object_unref(file);
  return written;
}

void OnSaveChosen(GtkNativeDialog* dialog, int response, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  // Looked up again rather than handed over from OnSave: a settings change while the dialog was
  // open reopens the file, and a pointer from before would then lead nowhere.
  const ShownPicture* picture = SelectedPicture(viewer);
  if (response == GTK_RESPONSE_ACCEPT && picture != nullptr) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    // A place without a local path gives null here, and then nothing is written.
    gchar* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      std::vector<uint8_t> png;
      std::string failure;
      // Just one toast results. MakePng's failure still has to be put into words by ShownWords,
      // while WritePng's is a readable message already and only gets the path added.
      if (!MakePng(viewer, *picture, &png, &failure))
        Toast(viewer, ShownWords(failure));
      else if (!WritePng(path, png, &failure))
        Toast(viewer, CannotWriteWords(DisplayPath(path), failure));
      else
        Toast(viewer, WrittenSummary(1, 0, 0, DisplayPath(path)));
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  // Drops the reference that OnSave got when creating the dialog, on cancel as well as on accept;
  // nothing else releases it.
  g_object_unref(dialog);
}

void OnSave(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  const ShownPicture* picture = SelectedPicture(viewer);
  if (picture == nullptr) return;
  // A native dialog isn't owned by its parent window, so this reference has to last until the
  // response. That is why it isn't released here but in OnSaveChosen.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      _("Save as PNG"), viewer->window, GTK_FILE_CHOOSER_ACTION_SAVE, _("_Save"), _("_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GFile* folder = FileFolder(viewer);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder, nullptr);
  g_object_unref(folder);
  // Proposes the name that an export would use for this picture by itself; the user may change it.
  const std::string name = ConvertedNames({picture})[0];
  gchar* shown = g_filename_display_name(name.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), shown);
  g_free(shown);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("PNG pictures"));
  gtk_file_filter_add_mime_type(filter, "image/png");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  // The chooser keeps its own reference to the filter.
  g_object_unref(filter);
  g_signal_connect(dialog, "response", G_CALLBACK(OnSaveChosen), viewer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Writes the readable pictures of the open file into the folder and goes on after a failure.
// Damaged pictures are left out beforehand and don't count as failed.
void ExportInto(Viewer* viewer, const std::string& folder) {
  std::vector<const ShownPicture*> pictures;
  for (const ShownPicture& picture : viewer->opened.pictures)
    if (picture.failure.empty()) pictures.push_back(&picture);
  // The names are asked for in one call with the whole list, and names[i] belongs to pictures[i].
  const std::vector<std::string> names = ConvertedNames(pictures);
  int written = 0, skipped = 0, failed = 0;
  std::string firstFailure;
  for (size_t i = 0; i < pictures.size(); ++i) {
    gchar* path = g_build_filename(folder.c_str(), names[i].c_str(), nullptr);
    std::vector<uint8_t> png;
    std::string failure;
    // An existing file is kept and counted as skipped, unlike in OnSave, where the chosen file is
    // replaced. Testing first also spares making a PNG that wouldn't be written.
    if (g_file_test(path, G_FILE_TEST_EXISTS)) {
      ++skipped;
    } else if (!MakePng(viewer, *pictures[i], &png, &failure)) {
      ++failed;
      // Only the first reason is kept: a full disk, say, would otherwise bring one toast for each
      // picture.
      if (firstFailure.empty()) firstFailure = ShownWords(failure);
    } else if (!WritePng(path, png, &failure)) {
      ++failed;
      if (firstFailure.empty()) firstFailure = CannotWriteWords(DisplayPath(path), failure);
    } else {
      ++written;
    }
    g_free(path);
  }
  // Ends the folder's name with a single slash: "/tmp/out" becomes "/tmp/out/", while "/" stays as
  // it is. The test for empty comes first because back() needs at least one character.
  const std::string place = DisplayPath(folder) + (folder.empty() || folder.back() != '/' ? "/" : "");
  Toast(viewer, WrittenSummary(written, skipped, failed, place));
  if (!firstFailure.empty()) Toast(viewer, firstFailure);
}

// Same course as OnSaveChosen, with a folder in place of a file; a folder without a local path is
// passed over.
void OnExportChosen(GtkNativeDialog* dialog, int response, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    gchar* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) ExportInto(viewer, path);
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  g_object_unref(dialog);
}

void OnExport(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(_("Export All Pictures"), viewer->window,
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, _("_Export"), _("_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // UpdateActions enables "export" only when the open file has a readable picture, so there is a
  // current file whose folder can be taken.
  GFile* folder = FileFolder(viewer);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder, nullptr);
  g_object_unref(folder);
  g_signal_connect(dialog, "response", G_CALLBACK(OnExportChosen), viewer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The picture as the clipboard or a drop takes it: the converter's PNG
// file's bytes, the texture, and for a drag the file itself.
GdkContentProvider* PictureContent(Viewer* viewer, bool withFile) {
  // Both are needed: the picture to make the PNG from and the view's texture to offer beside it.
  // Without either there is nothing to copy or drag. The caller owns what is returned.
  const ShownPicture* picture = SelectedPicture(viewer);
  GdkTexture* texture = PictureViewTexture(viewer->picture);
  if (picture == nullptr || texture == nullptr) return nullptr;
  std::vector<uint8_t> png;
  std::string failure;
  if (!MakePng(viewer, *picture, &png, &failure)) {
    Toast(viewer, ShownWords(failure));
    return nullptr;
  }
  std::vector<GdkContentProvider*> providers;
  if (withFile) {
    // Dropped as a file: written under the user's cache, named as the
    // converter names it.
    gchar* folder = g_build_filename(g_get_user_cache_dir(), "dravello-viewer", "dragged", nullptr);
    // Mode 0700 keeps newly made folders to the user alone.
    g_mkdir_with_parents(folder, 0700);
    gchar* path = g_build_filename(folder, ConvertedNames({picture})[0].c_str(), nullptr);
    // If the file can't be written, the drag still goes on with the PNG bytes and the texture. A
    // later drag of a picture with the same name overwrites the file.
    if (WritePng(path, png, &failure)) {
      GFile* file = g_file_new_for_path(path);
      providers.push_back(gdk_content_provider_new_typed(G_TYPE_FILE, file));
      g_object_unref(file);
    }
    g_free(path);
    g_free(folder);
  }
  GBytes* bytes = g_bytes_new(png.data(), png.size());
  providers.push_back(gdk_content_provider_new_for_bytes("image/png", bytes));
  g_bytes_unref(bytes);
  providers.push_back(gdk_content_provider_new_typed(GDK_TYPE_TEXTURE, texture));
  // The union takes over the providers in the array, so they aren't released here. The receiver
  // picks whichever of the formats it understands.
  return gdk_content_provider_new_union(providers.data(), providers.size());
}

void OnCopy(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GdkContentProvider* content = PictureContent(viewer, false);
  if (content == nullptr) return;
  gdk_clipboard_set_content(gtk_widget_get_clipboard(GTK_WIDGET(viewer->window)), content);
  // The clipboard holds its own reference by now, so ours is dropped.
  g_object_unref(content);
  Toast(viewer, _("Copied to the clipboard"));
}

// Returning nullptr, as when no picture is shown, keeps the drag from starting.
GdkContentProvider* OnDragPrepare(GtkDragSource*, double, double, gpointer data) {
  return PictureContent(static_cast<Viewer*>(data), true);
}

void OnDragBegin(GtkDragSource* source, GdkDrag*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GdkTexture* texture = PictureViewTexture(viewer->picture);
  // The picture itself follows the pointer, with its top left corner at the pointer's place.
  if (texture != nullptr) gtk_drag_source_set_icon(source, GDK_PAINTABLE(texture), 0, 0);
}

// --- Going through the files

void GoTo(Viewer* viewer, int index) {
  // There is no wrapping round at either end, and going to the current file doesn't read it again.
  // This also covers an empty list, for which OnLast passes -1.
  if (index < 0 || index >= static_cast<int>(viewer->files.size()) || index == viewer->current) return;
  // A different file starts with its first picture, as the old selection means nothing there.
  ShowFile(viewer, index, false);
}

void OnPrevious(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GoTo(viewer, viewer->current - 1);
}
void OnNext(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GoTo(viewer, viewer->current + 1);
}
void OnFirst(GSimpleAction*, GVariant*, gpointer data) { GoTo(static_cast<Viewer*>(data), 0); }
void OnLast(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GoTo(viewer, static_cast<int>(viewer->files.size()) - 1);
}

// One handler serves the four zoom actions and tells them apart by name; whatever isn't matched
// counts as original size. An action added later needs its own comparison here.
void OnZoom(GSimpleAction* action, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  const char* name = g_action_get_name(G_ACTION(action));
  const PictureZoomStep step = strcmp(name, "zoom-in") == 0    ? kZoomIn
                               : strcmp(name, "zoom-out") == 0 ? kZoomOut
                               : strcmp(name, "zoom-fit") == 0 ? kZoomFit
                                                               : kZoomOriginal;
  PictureViewZoom(viewer->picture, step);
}

void OnOpenChosen(GtkNativeDialog* dialog, int response, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    GListModel* chosen = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    std::vector<std::string> paths;
    for (guint i = 0; i < g_list_model_get_n_items(chosen); ++i) {
      // The item comes with a reference of its own, released at the end of each turn.
      GFile* file = G_FILE(g_list_model_get_item(chosen, i));
      gchar* path = g_file_get_path(file);
      if (path != nullptr) paths.push_back(path);
      g_free(path);
      g_object_unref(file);
    }
    g_object_unref(chosen);
    // If none of the chosen files has a local path, the window keeps what it shows.
    if (!paths.empty()) {
      int shown = 0;
      // Replaces the list rather than adding to it. For a single chosen file it becomes the
      // pictures and packs of that file's folder, and shown tells where the chosen one ended up.
      viewer->files = FilesToGoThrough(paths, &shown);
      // The old index belonged to the replaced list; ShowFile sets the new one.
      viewer->current = -1;
      ShowFile(viewer, shown, false);
    }
  }
  g_object_unref(dialog);
}

void OnOpen(GSimpleAction*, GVariant*, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      _("Open Pictures or Packs"), viewer->window, GTK_FILE_CHOOSER_ACTION_OPEN, _("_Open"), _("_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, _("P/ECE pictures and packs"));
  for (const FileType& type : kFileTypes) {
    gtk_file_filter_add_mime_type(filter, type.mimeType);
    gchar* pattern = g_strconcat("*", type.extension, nullptr);
    // GTK wants the suffix without its dot, hence the step past the extension's first character.
    gtk_file_filter_add_suffix(filter, type.extension + 1);
    g_free(pattern);
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  g_object_unref(filter);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, _("All files"));
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), all);
  g_object_unref(all);
  g_signal_connect(dialog, "response", G_CALLBACK(OnOpenChosen), viewer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Called with the name of the changed key. The settings are read anew in any case, and then the
// open file is opened again with its selection kept, since both reading and pixel making depend on
// them.
void OnSettingsChanged(GSettings* settings, const char* key, gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  viewer->in_force = ReadViewerSettings(settings);
  // This key needs no redrawing: the new value is in in_force by now, and MakePng passes it on
  // when the next PNG is made.
  if (strcmp(key, kTransparentPngKey) == 0) return;
  if (viewer->current >= 0 && !viewer->files.empty()) ShowFile(viewer, viewer->current, true);
}

// Runs when the window object goes away. The handler is disconnected first, because the settings
// object may outlive this reference and would otherwise call OnSettingsChanged with a freed
// viewer.
void FreeViewer(gpointer data) {
  Viewer* viewer = static_cast<Viewer*>(data);
  g_signal_handlers_disconnect_by_data(viewer->settings, viewer);
  g_object_unref(viewer->settings);
  delete viewer;
}

// --- Building the window

GtkWidget* IconButton(const char* icon, const char* tooltip, const char* action) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon);
  gtk_widget_set_tooltip_text(button, tooltip);
  // The button has only an icon, so the tooltip's words serve as its name for screen readers.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(button), action);
  return button;
}

// The "win." names are answered by the window's action table, except for show-help-overlay, which
// GTK adds once the help overlay is set. The "app." names must be provided by the application. The
// caller owns the returned menu.
GMenuModel* PrimaryMenu() {
  GMenu* menu = g_menu_new();
  GMenu* files = g_menu_new();
  g_menu_append(files, _("_Open…"), "win.open");
  g_menu_append(files, _("_Save as PNG…"), "win.save");
  g_menu_append(files, _("_Export All Pictures…"), "win.export");
  g_menu_append(files, _("_Copy"), "win.copy");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(files));
  GMenu* zoom = g_menu_new();
  g_menu_append(zoom, _("Zoom _In"), "win.zoom-in");
  g_menu_append(zoom, _("Zoom _Out"), "win.zoom-out");
  g_menu_append(zoom, _("_Original Size"), "win.zoom-original");
  g_menu_append(zoom, _("Best _Fit"), "win.zoom-fit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(zoom));
  GMenu* application = g_menu_new();
  g_menu_append(application, _("_Preferences"), "app.preferences");
  g_menu_append(application, _("_Keyboard Shortcuts"), "win.show-help-overlay");
  g_menu_append(application, _("_About Dravello Viewer"), "app.about");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(application));
  // The menu holds references to its sections, so these are dropped.
  g_object_unref(files);
  g_object_unref(zoom);
  g_object_unref(application);
  return G_MENU_MODEL(menu);
}

GtkWidget* DetailsButton(Viewer* viewer) {
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  // The order of the rows must match the indices that UpdateDetails writes to.
  const char* names[5] = {_("Kind"), _("Size"), _("Depth"), _("Transparency"), _("File size")};
  for (int row = 0; row < 5; ++row) {
    GtkWidget* name = gtk_label_new(names[row]);
    gtk_widget_add_css_class(name, "dim-label");
    gtk_label_set_xalign(GTK_LABEL(name), 1);
    GtkWidget* value = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(value), 0);
    gtk_label_set_selectable(GTK_LABEL(value), TRUE);
    // The nullptr ends the list of labelling widgets, the -1 the list of relations.
    gtk_accessible_update_relation(GTK_ACCESSIBLE(value), GTK_ACCESSIBLE_RELATION_LABELLED_BY, name, nullptr,
                                   -1);
    gtk_grid_attach(GTK_GRID(grid), name, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), value, 1, row, 1, 1);
    viewer->details[row] = GTK_LABEL(value);
  }
  GtkWidget* popover = gtk_popover_new();
  gtk_popover_set_child(GTK_POPOVER(popover), grid);
  GtkWidget* button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "document-properties-symbolic");
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
  gtk_widget_set_tooltip_text(button, _("Details"));
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, _("Details"), -1);
  return button;
}

// Has to be called before PicturePane: that connects UpdateZoomLabel, which writes to the label
// made here.
GtkWidget* ZoomControls(Viewer* viewer) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(box, "linked");
  gtk_box_append(GTK_BOX(box), IconButton("zoom-out-symbolic", _("Zoom Out"), "win.zoom-out"));
  GtkWidget* label = gtk_label_new("100 %");
  // Room for six characters, as in "1000 %", so the buttons beside it hardly move as the number
  // changes.
  gtk_label_set_width_chars(GTK_LABEL(label), 6);
  gtk_widget_set_tooltip_text(label, _("Zoom"));
  viewer->zoomLabel = GTK_LABEL(label);
  GtkWidget* fit = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(fit), label);
  // The percentage is itself a button: a click on it fits the picture to the view.
  gtk_actionable_set_action_name(GTK_ACTIONABLE(fit), "win.zoom-fit");
  gtk_widget_set_tooltip_text(fit, _("Best Fit"));
  gtk_accessible_update_property(GTK_ACCESSIBLE(fit), GTK_ACCESSIBLE_PROPERTY_LABEL, _("Best Fit"), -1);
  gtk_box_append(GTK_BOX(box), fit);
  gtk_box_append(GTK_BOX(box), IconButton("zoom-in-symbolic", _("Zoom In"), "win.zoom-in"));
  return box;
}

GtkWidget* GalleryPane(Viewer* viewer) {
  viewer->galleryNames = gtk_string_list_new(nullptr);
  // The selection takes over the list, and the grid view below takes over the selection and the
  // factory. The viewer's pointers to them are thus borrowed and nothing is released here.
  viewer->selection = gtk_single_selection_new(G_LIST_MODEL(viewer->galleryNames));
  // With items in the list, GTK keeps one of them selected, so the large view has a picture to
  // show.
  gtk_single_selection_set_autoselect(viewer->selection, TRUE);
  g_signal_connect(viewer->selection, "selection-changed", G_CALLBACK(OnSelectionChanged), viewer);
  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup", G_CALLBACK(OnCellSetup), viewer);
  g_signal_connect(factory, "bind", G_CALLBACK(OnCellBind), viewer);
  g_signal_connect(factory, "unbind", G_CALLBACK(OnCellUnbind), viewer);
  GtkWidget* grid = gtk_grid_view_new(GTK_SELECTION_MODEL(viewer->selection), factory);
  gtk_grid_view_set_max_columns(GTK_GRID_VIEW(grid), 12);
  gtk_accessible_update_property(GTK_ACCESSIBLE(grid), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 _("Pictures in the pack"), -1);
  viewer->gallery = GTK_GRID_VIEW(grid);
  GtkWidget* scrolled = gtk_scrolled_window_new();
  // No scrolling sideways: the grid fits its columns to the width and scrolls only downwards.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), grid);
  gtk_widget_set_vexpand(scrolled, TRUE);
  GtkWidget* count = gtk_label_new("");
  gtk_widget_add_css_class(count, "dim-label");
  gtk_widget_set_margin_top(count, 6);
  gtk_widget_set_margin_bottom(count, 6);
  viewer->galleryCount = GTK_LABEL(count);
  GtkWidget* pane = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(pane), scrolled);
  gtk_box_append(GTK_BOX(pane), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  gtk_box_append(GTK_BOX(pane), count);
  // The least width is 2 * 96 + 40 = 232 pixels, two picture cells and some room beside them; -1
  // leaves the height to GTK.
  gtk_widget_set_size_request(pane, 2 * kGalleryCell + 40, -1);
  return pane;
}

GtkWidget* PicturePane(Viewer* viewer) {
  GtkWidget* view = PictureViewNew();
  viewer->picture = DRAVELLO_PICTURE_VIEW(view);
  // Lets ShowFile give the view the keyboard focus when a single picture is opened.
  gtk_widget_set_focusable(view, TRUE);
  gtk_widget_set_hexpand(view, TRUE);
  gtk_widget_set_vexpand(view, TRUE);
  PictureViewOnZoomChanged(viewer->picture, UpdateZoomLabel, viewer);
  GtkDragSource* drag = gtk_drag_source_new();
  // Only copying is offered, so a drop target isn't told that it may move the picture away.
  gtk_drag_source_set_actions(drag, GDK_ACTION_COPY);
  g_signal_connect(drag, "prepare", G_CALLBACK(OnDragPrepare), viewer);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(OnDragBegin), viewer);
  // The widget takes over the drag source.
  gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(drag));
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), view);
  GtkWidget* failed = adw_status_page_new();
  adw_status_page_set_icon_name(ADW_STATUS_PAGE(failed), "image-missing-symbolic");
  viewer->selectedFailed = ADW_STATUS_PAGE(failed);
  GtkWidget* stack = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(stack), scrolled, "picture");
  gtk_stack_add_named(GTK_STACK(stack), failed, "failed");
  viewer->selectedStack = GTK_STACK(stack);
  return stack;
}

GtkWidget* EmptyPage() {
  GtkWidget* page = adw_status_page_new();
  // The icon is looked up by the application's ID, so an icon of that name has to be installed.
  adw_status_page_set_icon_name(ADW_STATUS_PAGE(page), VIEWER_APPLICATION_ID);
  adw_status_page_set_title(ADW_STATUS_PAGE(page), _("Dravello Viewer"));
  adw_status_page_set_description(ADW_STATUS_PAGE(page), _("Open a P/ECE picture or pack"));
  GtkWidget* open = gtk_button_new_with_mnemonic(_("_Open…"));
  gtk_widget_add_css_class(open, "pill");
  gtk_widget_add_css_class(open, "suggested-action");
  gtk_widget_set_halign(open, GTK_ALIGN_CENTER);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(open), "win.open");
  adw_status_page_set_child(ADW_STATUS_PAGE(page), open);
  return page;
}

// The shortcut takes over its trigger and action, and the controller takes over the shortcut. The
// keys must be written as GTK parses them, such as "<Alt>Left".
void AddShortcut(GtkShortcutController* controller, const char* keys, const char* action) {
  gtk_shortcut_controller_add_shortcut(
      controller, gtk_shortcut_new(gtk_shortcut_trigger_parse_string(keys), gtk_named_action_new(action)));
}

// What the shortcuts window displays; it binds no keys. A change to the AddShortcut calls in
// ViewerWindowNew, or to an accelerator set by the application, must be repeated here by hand.
// Angle brackets are escaped for the XML, and a space separates alternative keys. The id
// "shortcuts" is what ViewerWindowNew looks up.
const char kShortcutsWindow[] = R"(<interface>
  <object class="GtkShortcutsWindow" id="shortcuts">
    <property name="modal">1</property>
    <child><object class="GtkShortcutsSection"><property name="section-name">viewer</property>
      <child><object class="GtkShortcutsGroup"><property name="title" translatable="yes">Files</property>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Open</property><property name="accelerator">&lt;Control&gt;o</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Save as PNG</property><property name="accelerator">&lt;Control&gt;s</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Export all pictures</property><property name="accelerator">&lt;Control&gt;e</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Copy</property><property name="accelerator">&lt;Control&gt;c</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Previous file</property><property name="accelerator">Left Page_Up &lt;Alt&gt;Left</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Next file</property><property name="accelerator">Right Page_Down &lt;Alt&gt;Right</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">First and last file</property><property name="accelerator">Home End</property></object></child>
      </object></child>
      <child><object class="GtkShortcutsGroup"><property name="title" translatable="yes">Zoom</property>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Zoom in</property><property name="accelerator">&lt;Control&gt;plus</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Zoom out</property><property name="accelerator">&lt;Control&gt;minus</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Original size</property><property name="accelerator">&lt;Control&gt;0</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Best fit</property><property name="accelerator">f</property></object></child>
      </object></child>
      <child><object class="GtkShortcutsGroup"><property name="title" translatable="yes">General</property>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Preferences</property><property name="accelerator">&lt;Control&gt;comma</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Keyboard shortcuts</property><property name="accelerator">&lt;Control&gt;question</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Close the window</property><property name="accelerator">&lt;Control&gt;w</property></object></child>
        <child><object class="GtkShortcutsShortcut"><property name="title" translatable="yes">Quit</property><property name="accelerator">&lt;Control&gt;q</property></object></child>
      </object></child>
    </object></child>
  </object>
</interface>)";

void OnClose(GSimpleAction*, GVariant*, gpointer data) {
  gtk_window_close(static_cast<Viewer*>(data)->window);
}

}  // namespace

// If files isn't empty, shown must be a valid index into it, as ShowFile uses it unchecked. The
// window is returned without being presented, which is left to the caller.
GtkWindow* ViewerWindowNew(AdwApplication* application, const std::vector<std::string>& files, int shown) {
  Viewer* viewer = new Viewer();
  viewer->settings = g_settings_new(VIEWER_APPLICATION_ID);
  viewer->in_force = ReadViewerSettings(viewer->settings);
  viewer->files = files;
  viewer->current = -1;
  viewer->selected = -1;
  // No file has been opened yet, so the title must not be taken from a pack's picture.
  viewer->opened.kind = kOpenedFailed;
  GtkWidget* window = adw_application_window_new(GTK_APPLICATION(application));
  viewer->window = GTK_WINDOW(window);
  // From here on the window owns the viewer and frees it through FreeViewer.
  g_object_set_data_full(G_OBJECT(window), "viewer", viewer, FreeViewer);
  gtk_window_set_default_size(viewer->window, 860, 620);

  const GActionEntry actions[] = {
      {"open", OnOpen, nullptr, nullptr, nullptr, {}},
      {"save", OnSave, nullptr, nullptr, nullptr, {}},
      {"export", OnExport, nullptr, nullptr, nullptr, {}},
      {"copy", OnCopy, nullptr, nullptr, nullptr, {}},
      {"previous", OnPrevious, nullptr, nullptr, nullptr, {}},
      {"next", OnNext, nullptr, nullptr, nullptr, {}},
      {"first", OnFirst, nullptr, nullptr, nullptr, {}},
      {"last", OnLast, nullptr, nullptr, nullptr, {}},
      {"zoom-in", OnZoom, nullptr, nullptr, nullptr, {}},
      {"zoom-out", OnZoom, nullptr, nullptr, nullptr, {}},
      {"zoom-original", OnZoom, nullptr, nullptr, nullptr, {}},
      {"zoom-fit", OnZoom, nullptr, nullptr, nullptr, {}},
      {"close", OnClose, nullptr, nullptr, nullptr, {}},
  };
  // The actions have to be in the map before the first UpdateActions, which looks them up by name.
  // The viewer becomes each handler's data.
  g_action_map_add_action_entries(G_ACTION_MAP(window), actions, G_N_ELEMENTS(actions), viewer);

  // The keys that go through the files come after the focused widget's
  // own (the gallery's arrows move its selection; a large picture's scroll it).
  GtkEventController* keys = gtk_shortcut_controller_new();
  for (const char* key : {"Left", "Page_Up", "<Alt>Left", "KP_Left"})
    AddShortcut(GTK_SHORTCUT_CONTROLLER(keys), key, "win.previous");
  for (const char* key : {"Right", "Page_Down", "<Alt>Right", "KP_Right"})
    AddShortcut(GTK_SHORTCUT_CONTROLLER(keys), key, "win.next");
  AddShortcut(GTK_SHORTCUT_CONTROLLER(keys), "Home", "win.first");
  AddShortcut(GTK_SHORTCUT_CONTROLLER(keys), "End", "win.last");
  AddShortcut(GTK_SHORTCUT_CONTROLLER(keys), "f", "win.zoom-fit");
  gtk_widget_add_controller(window, keys);

  GtkBuilder* builder = gtk_builder_new_from_string(kShortcutsWindow, -1);
  gtk_application_window_set_help_overlay(GTK_APPLICATION_WINDOW(window),
                                          GTK_SHORTCUTS_WINDOW(gtk_builder_get_object(builder, "shortcuts")));
  // The window holds on to the shortcuts window, so the builder can go.
  g_object_unref(builder);

  // The header bar.
  GtkWidget* header = adw_header_bar_new();
  GtkWidget* title = adw_window_title_new("", "");
  viewer->title = ADW_WINDOW_TITLE(title);
  adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), title);
  GtkWidget* moves = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(moves, "linked");
  gtk_box_append(GTK_BOX(moves), IconButton("go-previous-symbolic", _("Previous File"), "win.previous"));
  gtk_box_append(GTK_BOX(moves), IconButton("go-next-symbolic", _("Next File"), "win.next"));
  adw_header_bar_pack_start(ADW_HEADER_BAR(header), moves);
  GtkWidget* menu = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menu), "open-menu-symbolic");
  GMenuModel* model = PrimaryMenu();
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menu), model);
  g_object_unref(model);
  // As the primary menu it also opens with F10.
  gtk_menu_button_set_primary(GTK_MENU_BUTTON(menu), TRUE);
  gtk_widget_set_tooltip_text(menu, _("Main Menu"));
  gtk_accessible_update_property(GTK_ACCESSIBLE(menu), GTK_ACCESSIBLE_PROPERTY_LABEL, _("Main Menu"), -1);
  // Widgets packed at the end are placed from the edge inwards: the menu is outermost, then the
  // details, then the zoom controls.
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), menu);
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), DetailsButton(viewer));
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), ZoomControls(viewer));

  // The content.
  GtkWidget* content = gtk_stack_new();
  viewer->content = GTK_STACK(content);
  gtk_stack_add_named(viewer->content, EmptyPage(), "empty");
  GtkWidget* failed = adw_status_page_new();
  adw_status_page_set_icon_name(ADW_STATUS_PAGE(failed), "dialog-error-symbolic");
  viewer->failedPage = ADW_STATUS_PAGE(failed);
  gtk_stack_add_named(viewer->content, failed, "failed");
  GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  viewer->paned = GTK_PANED(paned);
  viewer->galleryPane = GalleryPane(viewer);
  gtk_paned_set_start_child(viewer->paned, viewer->galleryPane);
  // When the window grows, the added width goes to the picture, and the gallery keeps the width it
  // was given.
  gtk_paned_set_resize_start_child(viewer->paned, FALSE);
  gtk_paned_set_shrink_start_child(viewer->paned, FALSE);
  gtk_paned_set_end_child(viewer->paned, PicturePane(viewer));
  gtk_paned_set_shrink_end_child(viewer->paned, FALSE);
  gtk_stack_add_named(viewer->content, paned, "shown");
  // Called after the pages have been added, so that the others are hidden from the start.
  ShowPage(viewer->content, "empty");

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), header);
  gtk_widget_set_vexpand(content, TRUE);
  gtk_box_append(GTK_BOX(box), content);
  GtkWidget* toasts = adw_toast_overlay_new();
  adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(toasts), box);
  viewer->toasts = ADW_TOAST_OVERLAY(toasts);
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), toasts);

  // Connected once the widgets exist, as the handler may call ShowFile, which writes to them.
  g_signal_connect(viewer->settings, "changed", G_CALLBACK(OnSettingsChanged), viewer);
  if (files.empty()) {
    // Without a file the empty page stays, and ShowFile doesn't run. The title and the actions
    // therefore get their first state here, with saving, zooming and moving switched off.
    UpdateTitle(viewer);
    UpdateActions(viewer);
  } else {
    ShowFile(viewer, shown, false);
  }
  return viewer->window;
}

// Makes the list that the previous and next actions go through, and sets shown to the index of
// files[0] in it. Several files stay among themselves; a single one brings in its neighbours. An
// empty list gives an empty result and index 0.
std::vector<std::string> FilesToGoThrough(const std::vector<std::string>& files, int* shown) {
  std::vector<std::string> set = files;
  const std::string first = files.empty() ? std::string() : files[0];
  if (files.size() == 1) {
    // The pictures and packs of the file's folder, told by their names.
    gchar* folder = g_path_get_dirname(first.c_str());
    // If the folder can't be read, dir is null and the list holds just the given file.
    GDir* dir = g_dir_open(folder, 0, nullptr);
    if (dir != nullptr) {
      while (const char* name = g_dir_read_name(dir)) {
        gchar* path = g_build_filename(folder, name, nullptr);
        // The cheap test of the name comes first, so only files with a fitting name are looked up
        // on disk. The given file is in the set from the start, whatever its name.
        if (FileTypeOfName(name) != nullptr && path != first && g_file_test(path, G_FILE_TEST_IS_REGULAR))
          set.push_back(path);
        g_free(path);
      }
      g_dir_close(dir);
    }
    g_free(folder);
  }
  // The file manager's order: names compared as GLib's key for file names
  // has it (numbers by value, case aside).
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const std::string& path : set) {
    gchar* name = g_filename_display_basename(path.c_str());
    // The key is made once for each file and then compared as plain bytes, which is how GLib means
    // it to be used. It puts "icon2" before "icon10".
    gchar* key = g_utf8_collate_key_for_filename(name, -1);
    keyed.emplace_back(key, path);
    g_free(key);
    g_free(name);
  }
  // Stable, so files with equal keys, such as the same name in different folders, keep the order
  // in which they came.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<std::string, std::string>& a,
                      const std::pair<std::string, std::string>& b) { return a.first < b.first; });
  set.clear();
  *shown = 0;
  for (const auto& entry : keyed) {
    // The size before the push is the index that this entry is about to get.
    if (entry.second == first) *shown = static_cast<int>(set.size());
    set.push_back(entry.second);
  }
  return set;
}
