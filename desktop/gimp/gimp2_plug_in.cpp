// The plug-in for GIMP 2.10 (libgimp-2.0): the procedures of procedures.h
// registered and run through GIMP 2.10's API, the format work left to
// picture_files.h. Export arguments are 32-bit integers, as the 2.10
// procedure database has them; an argument left out (gimp-file-save fills
// them with 0) is the default.
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>
#include <string.h>

#include <string>

#include "desktop/gimp/gegl_pixels.h"
#include "desktop/gimp/picture_files.h"
#include "desktop/gimp/plug_in_words.h"
#include "desktop/gimp/procedures.h"

namespace {

// The export arguments, remembered between interactive runs (gimp_set_data).
struct ExportValues {
  // Plain gint32, since the dialog's widgets write through pointers to these fields and
  // ArgumentValues copies procedure arguments into them. Export accepts a depth of 0 (auto), 1 or
  // 2.
  gint32 depth;
  // A MaskChoice as an integer, from kMaskAuto to kMaskOff; Export turns anything outside into a
  // calling error.
  gint32 mask;
  gint32 pad;
  gint32 strict;
};

// The catalogs sit beside the plug-in: plug-ins/dravello/locale/.
std::string CatalogFolder() {
  gchar* folder = g_path_get_dirname(gimp_get_progname());
  gchar* catalogs = g_build_filename(folder, "locale", nullptr);
  std::string path = catalogs;
  g_free(catalogs);
  g_free(folder);
  return path;
}

// Registers the procedures of both tables. Labels and help go in untranslated, because GIMP looks
// them up itself in the text domain registered first.
void Query() {
  gimp_plugin_domain_register(kTextDomain, CatalogFolder().c_str());
  static const GimpParamDef loadArguments[] = {
      {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
       const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }")},
      {GIMP_PDB_STRING, const_cast<gchar*>("filename"), const_cast<gchar*>("The name of the file to load")},
      {GIMP_PDB_STRING, const_cast<gchar*>("raw-filename"), const_cast<gchar*>("The name entered")},
  };
  static const GimpParamDef loadResults[] = {
      {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Output image")},
  };
  for (const LoadProcedure& procedure : kLoadProcedures) {
    gimp_install_procedure(procedure.name, DRAVELLO_LOAD_HELP, DRAVELLO_LOAD_HELP, DRAVELLO_AUTHOR,
                           DRAVELLO_AUTHOR, DRAVELLO_DATE, procedure.label, nullptr, GIMP_PLUGIN,
                           G_N_ELEMENTS(loadArguments), G_N_ELEMENTS(loadResults), loadArguments,
                           loadResults);
    gimp_register_file_handler_mime(procedure.name, procedure.mimeTypes);
    gimp_register_magic_load_handler(procedure.name, procedure.extensions, "", procedure.magics);
    // 0 is GIMP's default priority, so only other values need registering.
    if (procedure.priority != 0) gimp_register_file_handler_priority(procedure.name, procedure.priority);
  }

  for (const ExportProcedure& procedure : kExportProcedures) {
    // Room for the five fixed arguments and at most four options: depth, mask, pad and strict.
    // GIMP passes arguments by position, so the options must be added in the order in which
    // ArgumentValues reads them.
    GimpParamDef arguments[9] = {
        {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
         const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }")},
        {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
        {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"), const_cast<gchar*>("Drawable to export")},
        {GIMP_PDB_STRING, const_cast<gchar*>("filename"),
         const_cast<gchar*>("The name of the file to export the image in")},
        {GIMP_PDB_STRING, const_cast<gchar*>("raw-filename"), const_cast<gchar*>("The name entered")},
    };
    // With depth and mask but no pad, the count ends at 5 + 2 + 1 = 8.
    int count = 5;
    if (procedure.depthAndMask) {
      arguments[count++] = {GIMP_PDB_INT32, const_cast<gchar*>(DRAVELLO_DEPTH_ARGUMENT),
                            const_cast<gchar*>(DRAVELLO_DEPTH_HELP " (0 auto, 1 or 2)")};
      arguments[count++] = {GIMP_PDB_INT32, const_cast<gchar*>(DRAVELLO_MASK_ARGUMENT),
                            const_cast<gchar*>(DRAVELLO_MASK_HELP " (0 auto, 1 on, 2 off)")};
    }
    if (procedure.pad)
      arguments[count++] = {GIMP_PDB_INT32, const_cast<gchar*>(DRAVELLO_PAD_ARGUMENT),
                            const_cast<gchar*>(DRAVELLO_PAD_HELP " (0 or 1)")};
    arguments[count++] = {GIMP_PDB_INT32, const_cast<gchar*>(DRAVELLO_STRICT_ARGUMENT),
                          const_cast<gchar*>(DRAVELLO_STRICT_HELP " (0 or 1)")};
    gimp_install_procedure(procedure.name2, DRAVELLO_EXPORT_HELP, DRAVELLO_EXPORT_HELP, DRAVELLO_AUTHOR,
                           DRAVELLO_AUTHOR, DRAVELLO_DATE, procedure.label, "RGB*, GRAY*, INDEXED*",
                           GIMP_PLUGIN, count, 0, arguments, nullptr);
    gimp_register_file_handler_mime(procedure.name2, procedure.mimeType);
    gimp_register_save_handler(procedure.name2, procedure.extension, "");
    if (procedure.priority != 0) gimp_register_file_handler_priority(procedure.name2, procedure.priority);
  }
}

// The file's name as messages show it.
std::string BaseName(const char* path) {
  // A file name need not be UTF-8; g_filename_display_name makes it so, which may change it, hence
  // the result is for showing and not for opening the file.
  gchar* name = g_path_get_basename(path);
  gchar* shown = g_filename_display_name(name);
  std::string text = shown;
  g_free(shown);
  g_free(name);
  return text;
}

// `image` says whether `item` is an image's ID or a layer's, both plain integers in 2.10. The
// persistent flag has GIMP save the parasite with the image in its own file format. The data go
// without a terminating null, so a reader needs the size.
void AttachKept(gint32 item, bool image, const KeptPicture& kept) {
  const std::string text = KeptPictureText(kept);
  GimpParasite* parasite = gimp_parasite_new(kKeptPictureParasite, GIMP_PARASITE_PERSISTENT,
                                             static_cast<guint32>(text.size()), text.data());
  if (image)
    gimp_image_attach_parasite(item, parasite);
  else
    gimp_item_attach_parasite(item, parasite);
  gimp_parasite_free(parasite);
}

// Builds the indexed image and its layers from what was opened. A lone picture has its kept data
// on the image, where ReadKept looks for them; otherwise each layer carries its own.
gint32 MakeImage(const OpenedImage& opened, const char* path) {
  const gint32 image = gimp_image_new(opened.width, opened.height, GIMP_INDEXED);
  gimp_image_set_filename(image, path);
  gimp_image_set_colormap(image, opened.colours, opened.colourCount);
  int position = 0;
  for (const OpenedLayer& picture : opened.layers) {
    const std::string name = picture.name.empty() ? Translated(N_("Background")) : picture.name;
    const gint32 layer =
        gimp_layer_new(image, name.c_str(), picture.width, picture.height,
                       picture.alpha ? GIMP_INDEXEDA_IMAGE : GIMP_INDEXED_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
    // A parent of -1 means the top level, and positions count from the top, so the first picture
    // ends up uppermost.
    gimp_image_insert_layer(image, layer, -1, position++);
    gimp_layer_set_offsets(layer, picture.x, picture.y);
    GeglBuffer* buffer = gimp_drawable_get_buffer(layer);
    FillDrawable(buffer, picture);
    g_object_unref(buffer);
    if (!opened.lonePicture) AttachKept(layer, false, picture.kept);
  }
  if (opened.lonePicture) AttachKept(image, true, opened.layers.front().kept);
  return image;
}

// False when the image has no such parasite or its text does not parse; Export then encodes
// without kept data.
bool ReadKept(gint32 image, KeptPicture* kept) {
  GimpParasite* parasite = gimp_image_get_parasite(image, kKeptPictureParasite);
  if (parasite == nullptr) return false;
  const bool read = ParseKeptPicture(static_cast<const char*>(gimp_parasite_data(parasite)),
                                     gimp_parasite_data_size(parasite), kept);
  gimp_parasite_free(parasite);
  return read;
}

// A label without its mnemonic, for a frame's title.
std::string WithoutMnemonic(const char* label) {
  // A translation may end with its mnemonic in brackets: "(_D)" at the end is four characters and
  // goes whole. Otherwise only the first underscore goes, so "_Depth" becomes "Depth".
  std::string text = Translated(label);
  const size_t japanese = text.find("(_");
  if (japanese != std::string::npos && text.size() == japanese + 4) return text.substr(0, japanese);
  const size_t mark = text.find('_');
  if (mark != std::string::npos) text.erase(mark, 1);
  return text;
}

// The export dialog: false when the user cancels it.
bool AskExportValues(const ExportProcedure& procedure, ExportValues* values) {
  // The widgets write into `values` as the user clicks, so a cancelled dialog may leave them
  // changed; Export then returns without using or storing them.
  GtkWidget* dialog =
      gimp_export_dialog_new(Translated(procedure.label), DRAVELLO_PLUG_IN_NAME, procedure.name2);
  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  gtk_box_pack_start(GTK_BOX(gimp_export_dialog_get_content_area(dialog)), box, TRUE, TRUE, 0);
  if (procedure.depthAndMask) {
    // Each choice is a label, its value and a null where its button could be returned; the last
    // null ends the list. The callback writes the chosen value into the field given as its data.
    GtkWidget* depth = gimp_int_radio_group_new(
        TRUE, WithoutMnemonic(DRAVELLO_DEPTH_LABEL).c_str(), G_CALLBACK(gimp_radio_button_update),
        &values->depth, values->depth, Translated(kDepthValues[0].label), kDepthValues[0].value, nullptr,
        Translated(kDepthValues[1].label), kDepthValues[1].value, nullptr, Translated(kDepthValues[2].label),
        kDepthValues[2].value, nullptr, nullptr);
    gtk_box_pack_start(GTK_BOX(box), depth, FALSE, FALSE, 0);
    GtkWidget* mask = gimp_int_radio_group_new(
        TRUE, WithoutMnemonic(DRAVELLO_MASK_LABEL).c_str(), G_CALLBACK(gimp_radio_button_update),
        &values->mask, values->mask, Translated(kMaskValues[0].label), kMaskValues[0].value, nullptr,
        Translated(kMaskValues[1].label), kMaskValues[1].value, nullptr, Translated(kMaskValues[2].label),
        kMaskValues[2].value, nullptr, nullptr);
    gtk_box_pack_start(GTK_BOX(box), mask, FALSE, FALSE, 0);
  }
  struct Switch {
    bool shown;
    const char* label;
    gint32* value;
  };
  const Switch switches[] = {{procedure.pad, DRAVELLO_PAD_LABEL, &values->pad},
                             {true, DRAVELLO_STRICT_LABEL, &values->strict}};
  for (const Switch& choice : switches) {
    if (!choice.shown) continue;
    GtkWidget* button = gtk_check_button_new_with_mnemonic(Translated(choice.label));
    // The state is set before the signal is connected, so setting it up changes no value.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), *choice.value != 0);
    g_signal_connect(button, "toggled", G_CALLBACK(gimp_toggle_button_update), choice.value);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(dialog);
  const bool run = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(dialog);
  return run;
}

// The arguments of a non-interactive run, as many as were given.
void ArgumentValues(const ExportProcedure& procedure, gint count, const GimpParam* parameters,
                    ExportValues* values) {
  // Pointers to the fields in the order in which Query registered them from index 5 on. For a
  // procedure with pad but no depth and mask, parameter 5 is pad and 6 is strict; with a count of
  // 6 only pad is read and strict keeps its default.
  gint32* order[4] = {};
  int wanted = 0;
  if (procedure.depthAndMask) {
    order[wanted++] = &values->depth;
    order[wanted++] = &values->mask;
  }
  if (procedure.pad) order[wanted++] = &values->pad;
  order[wanted++] = &values->strict;
  for (int i = 0; i < wanted && 5 + i < count; ++i) *order[i] = parameters[5 + i].data.d_int32;
}

GimpPDBStatusType Load(const LoadProcedure& procedure, const char* path, gint32* image, std::string* reason) {
  OpenedImage opened;
  const bool loaded = procedure.pack ? OpenPackFile(path, BaseName(path), &opened, reason)
                                     : OpenPictureFile(path, procedure.kind, &opened, reason);
  // Shown before the result is looked at, so a failed opening shows its messages too. The text
  // goes through "%s" because a percent sign in it would otherwise be read as a format.
  for (const std::string& message : opened.messages) g_message("%s", message.c_str());
  if (!loaded) return GIMP_PDB_EXECUTION_ERROR;
  *image = MakeImage(opened, path);
  return GIMP_PDB_SUCCESS;
}

// Gathers the values by run mode, encodes the drawable in memory and writes the file last, so
// WriteFileBytes runs only for a picture that FinishExport completed.
GimpPDBStatusType Export(const ExportProcedure& procedure, GimpRunMode mode, gint count,
                         const GimpParam* parameters, std::string* reason) {
  gint32 image = parameters[1].data.d_int32;
  gint32 drawable = parameters[2].data.d_int32;
  const char* path = parameters[3].data.d_string;
  ExportValues values = {0, kMaskAuto, 0, 0};
  KeptPicture kept;
  // Read from the image as passed in, because gimp_export_image may put a copy in its place.
  const bool haveKept = ReadKept(image, &kept);
  GimpExportReturn exported = GIMP_EXPORT_IGNORE;
  if (mode == GIMP_RUN_NONINTERACTIVE) {
    ArgumentValues(procedure, count, parameters, &values);
  } else {
    // Leaves the defaults as they are when nothing is stored under the procedure's name.
    gimp_get_data(procedure.name2, &values);
    gimp_ui_init(DRAVELLO_PLUG_IN_NAME, FALSE);
    exported = gimp_export_image(
        &image, &drawable, Translated(procedure.label),
        static_cast<GimpExportCapabilities>(GIMP_EXPORT_CAN_HANDLE_RGB | GIMP_EXPORT_CAN_HANDLE_GRAY |
                                            GIMP_EXPORT_CAN_HANDLE_INDEXED | GIMP_EXPORT_CAN_HANDLE_ALPHA));
    if (exported == GIMP_EXPORT_CANCEL) return GIMP_PDB_CANCEL;
    if (mode == GIMP_RUN_INTERACTIVE && !AskExportValues(procedure, &values)) {
      // GIMP_EXPORT_EXPORT means that `image` is now a temporary copy, which this function must
      // delete on each way out.
      if (exported == GIMP_EXPORT_EXPORT) gimp_image_delete(image);
      return GIMP_PDB_CANCEL;
    }
  }
  const ExportChoices choices = {procedure.kind, values.depth, static_cast<MaskChoice>(values.mask),
                                 values.pad != 0, values.strict != 0};
  GimpPDBStatusType status = GIMP_PDB_EXECUTION_ERROR;
  // Values may come from a script, and the mask has already been cast to the enum, so the ranges
  // are checked before StartExport sees them.
  if (values.depth < 0 || values.depth > 2 || values.mask < kMaskAuto || values.mask > kMaskOff) {
    status = GIMP_PDB_CALLING_ERROR;
  } else {
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    PictureExport picture;
    StartExport(gegl_buffer_get_width(buffer), gegl_buffer_get_height(buffer), choices,
                haveKept ? &kept : nullptr, &picture);
    std::vector<uint8_t> file;
    std::vector<std::string> notices;
    if (!ReadDrawable(buffer, &picture)) {
      *reason = OutOfMemoryWords();
    } else if (FinishExport(&picture, BaseName(path), &file, reason, &notices) &&
               WriteFileBytes(path, file, reason)) {
      for (const std::string& notice : notices) g_message("%s", notice.c_str());
      status = GIMP_PDB_SUCCESS;
    }
    g_object_unref(buffer);
  }
  if (exported == GIMP_EXPORT_EXPORT) gimp_image_delete(image);
  // Only a successful interactive run is remembered. gimp_get_data copies these bytes back into an
  // ExportValues, so the layout must be the same for both calls.
  if (status == GIMP_PDB_SUCCESS && mode == GIMP_RUN_INTERACTIVE)
    gimp_set_data(procedure.name2, &values, sizeof values);
  return status;
}

void Run(const gchar* name, gint count, const GimpParam* parameters, gint* resultCount, GimpParam** results) {
  // Static, because GIMP reads the results, and the text that values[1] may point to, after Run
  // has returned.
  static GimpParam values[2];
  static std::string reason;
  // The words and GEGL are set up before a procedure runs, since loading and exporting use both.
  BindPlugInWords(CatalogFolder().c_str());
  gegl_init(nullptr, nullptr);
  *resultCount = 1;
  *results = values;
  values[0].type = GIMP_PDB_STATUS;
  // Stays a calling error when neither table knows `name` or too few arguments came: loading needs
  // 2, exporting the 5 fixed ones.
  GimpPDBStatusType status = GIMP_PDB_CALLING_ERROR;
  reason.clear();
  const GimpRunMode mode = static_cast<GimpRunMode>(parameters[0].data.d_int32);
  for (const LoadProcedure& procedure : kLoadProcedures) {
    if (strcmp(name, procedure.name) != 0 || count < 2) continue;
    gint32 image = -1;
    status = Load(procedure, parameters[1].data.d_string, &image, &reason);
    if (status == GIMP_PDB_SUCCESS) {
      *resultCount = 2;
      values[1].type = GIMP_PDB_IMAGE;
      values[1].data.d_image = image;
    }
  }
  for (const ExportProcedure& procedure : kExportProcedures)
    if (strcmp(name, procedure.name2) == 0 && count >= 5)
      status = Export(procedure, mode, count, parameters, &reason);
  values[0].data.d_status = status;
  if (status != GIMP_PDB_SUCCESS && !reason.empty()) {
    *resultCount = 2;
    values[1].type = GIMP_PDB_STRING;
    values[1].data.d_string = const_cast<gchar*>(reason.c_str());
  }
}

}  // namespace

// The two nulls are the init and quit functions, which this plug-in does without.
const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

MAIN()
