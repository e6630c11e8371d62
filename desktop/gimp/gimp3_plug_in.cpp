// The plug-in for GIMP 3 (libgimp-3.0): the procedures of procedures.h
// registered and run through GIMP 3's API, the format work left to
// picture_files.h. The depth and the mask are choices by name ("auto",
// "1", "2"; "auto", "on", "off"), pad and strict booleans; GIMP 3 itself
// remembers the values of interactive runs, for the image and overall.
#include <errno.h>
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>
#include <string.h>

#include <string>

#include "desktop/gimp/gegl_pixels.h"
#include "desktop/gimp/picture_files.h"
#include "desktop/gimp/plug_in_words.h"
#include "desktop/gimp/procedures.h"

// The plug-in's GObject type, as GIMP 3 takes plug-ins.
struct DravelloPlugIn {
  // Must come first: GObject treats a pointer to the plug-in as a pointer to its parent.
  GimpPlugIn parent;
};

struct DravelloPlugInClass {
  GimpPlugInClass parent;
};

GType dravello_plug_in_get_type(void);
// Defines dravello_plug_in_get_type and declares the two functions at the end, whose names it
// makes from `dravello_plug_in`; they must keep these names.
G_DEFINE_TYPE(DravelloPlugIn, dravello_plug_in, GIMP_TYPE_PLUG_IN)

namespace {

// Gives GIMP the names it later passes to CreateProcedure, which must know each of them. The list
// and its strings are new copies, since GIMP takes them over.
GList* QueryProcedures(GimpPlugIn*) {
  GList* names = nullptr;
  for (const LoadProcedure& procedure : kLoadProcedures)
    names = g_list_append(names, g_strdup(procedure.name));
  for (const ExportProcedure& procedure : kExportProcedures)
    names = g_list_append(names, g_strdup(procedure.name3));
  return names;
}

// The catalogs sit beside the plug-in, in locale/, and take its name.
gboolean SetI18n(GimpPlugIn*, const gchar*, gchar** domain, gchar** catalogs) {
  *domain = g_strdup(kTextDomain);
  *catalogs = nullptr;
  return TRUE;
}

// A null `item` attaches the parasite to the image; otherwise it goes to the item and `image` is
// not used. The text's size leaves out the terminating null, so whoever reads the data must go by
// the size.
void AttachKept(GimpImage* image, GimpItem* item, const KeptPicture& kept) {
  const std::string text = KeptPictureText(kept);
  GimpParasite* parasite = gimp_parasite_new(kKeptPictureParasite, GIMP_PARASITE_PERSISTENT,
                                             static_cast<guint32>(text.size()), text.data());
  if (item != nullptr)
    gimp_item_attach_parasite(item, parasite);
  else
    gimp_image_attach_parasite(image, parasite);
  gimp_parasite_free(parasite);
}

GimpImage* MakeImage(OpenedImage* opened) {
  GimpImage* image = gimp_image_new(opened->width, opened->height, GIMP_INDEXED);
  // The last argument is in bytes, three for each colour: 16 colours make 48. The palette is set
  // before the layers, whose pixels are indices into it.
  gimp_palette_set_colormap(gimp_image_get_palette(image), babl_format("R'G'B' u8"), opened->colours,
                            static_cast<gsize>(opened->colourCount) * 3);
  int position = 0;
  for (const OpenedLayer& picture : opened->layers) {
    const std::string name = picture.name.empty() ? Translated(N_("Background")) : picture.name;
    GimpLayer* layer =
        gimp_layer_new(image, name.c_str(), picture.width, picture.height,
                       picture.alpha ? GIMP_INDEXEDA_IMAGE : GIMP_INDEXED_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
    // A null parent means the top level; positions count from the top, so the first picture lies
    // uppermost.
    gimp_image_insert_layer(image, layer, nullptr, position++);
    gimp_layer_set_offsets(layer, picture.x, picture.y);
    GeglBuffer* buffer = gimp_drawable_get_buffer(GIMP_DRAWABLE(layer));
    FillDrawable(buffer, picture);
    g_object_unref(buffer);
    if (!opened->lonePicture) AttachKept(image, GIMP_ITEM(layer), picture.kept);
  }
  // Export reads the image's parasite and no layer's, so a lone picture's data go here. front()
  // relies on there being a layer.
  if (opened->lonePicture) AttachKept(image, nullptr, opened->layers.front().kept);
  return image;
}

// False when the parasite is absent or its text does not parse, and Export then passes no kept
// picture on.
bool ReadKept(GimpImage* image, KeptPicture* kept) {
  GimpParasite* parasite = gimp_image_get_parasite(image, kKeptPictureParasite);
  if (parasite == nullptr) return false;
  guint32 size = 0;
  const char* text = static_cast<const char*>(gimp_parasite_get_data(parasite, &size));
  // `text` points into the parasite, so it is parsed before the parasite is freed.
  const bool read = ParseKeptPicture(text, size, kept);
  gimp_parasite_free(parasite);
  return read;
}

// The file's name as messages show it.
std::string ShownName(GFile* file) {
  // The base name is in the file system's encoding and is converted to UTF-8 for display, so the
  // result is not for opening the file.
  gchar* name = g_file_get_basename(file);
  gchar* shown = g_filename_display_name(name);
  std::string text = shown;
  g_free(shown);
  g_free(name);
  return text;
}

// The procedure's return values: its status, and the reason of a failure.
GimpValueArray* Results(GimpProcedure* procedure, GimpPDBStatusType status, const std::string& reason) {
  // Stays null for an empty reason, as on cancelling. The return values take the error over, so it
  // is not freed here.
  GError* error = nullptr;
  if (!reason.empty()) g_set_error_literal(&error, G_FILE_ERROR, G_FILE_ERROR_FAILED, reason.c_str());
  return gimp_procedure_new_return_values(procedure, status, error);
}

GimpValueArray* Load(GimpProcedure* procedure, GimpRunMode, GFile* file, GimpMetadata*,
                     GimpMetadataLoadFlags*, GimpProcedureConfig*, gpointer data) {
  const LoadProcedure& load = *static_cast<const LoadProcedure*>(data);
  gegl_init(nullptr, nullptr);
  gchar* path = g_file_get_path(file);
  OpenedImage opened;
  std::string reason;
  bool loaded = false;
  // A GFile with no local path gives null, which leaves nothing to open; it is reported as a
  // missing file. The g_free below accepts the null.
  if (path == nullptr)
    reason = CannotReadWords(g_strerror(ENOENT));
  else
    loaded = load.pack ? OpenPackFile(path, ShownName(file), &opened, &reason)
                       : OpenPictureFile(path, load.kind, &opened, &reason);
  g_free(path);
  for (const std::string& message : opened.messages) g_message("%s", message.c_str());
  if (!loaded) return Results(procedure, GIMP_PDB_EXECUTION_ERROR, reason);
  GimpValueArray* results = gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
  // Value 0 is the status, value 1 the image.
  GIMP_VALUES_SET_IMAGE(results, 1, MakeImage(&opened));
  return results;
}

// The dialog edits `config` itself, so Export reads the user's choices from it afterwards; false
// means cancelled.
bool AskExportValues(GimpProcedure* procedure, GimpProcedureConfig* config, GimpImage* image) {
  gimp_ui_init(DRAVELLO_PLUG_IN_NAME);
  GtkWidget* dialog = gimp_export_procedure_dialog_new(GIMP_EXPORT_PROCEDURE(procedure), config, image);
  GimpProcedureDialog* fields = GIMP_PROCEDURE_DIALOG(dialog);
  // A procedure may lack these arguments, hence the lookup. Asking for a radio frame before the
  // fill settles the kind of widget; the fill would otherwise choose its own.
  for (const char* choice : {DRAVELLO_DEPTH_ARGUMENT, DRAVELLO_MASK_ARGUMENT})
    if (gimp_procedure_find_argument(procedure, choice) != nullptr)
      gimp_procedure_dialog_get_widget(fields, choice, GIMP_TYPE_INT_RADIO_FRAME);
  gimp_procedure_dialog_fill(fields, nullptr);
  const bool run = gimp_procedure_dialog_run(fields);
  gtk_widget_destroy(dialog);
  return run;
}

bool BooleanOf(GimpProcedureConfig* config, const char* name) {
  // CreateProcedure adds pad only where the table says so, and reading a property the config lacks
  // would give a warning and no value.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(config), name) == nullptr) return false;
  // g_object_get writes a gboolean, which is as wide as an int, so it must not be given a bool's
  // address.
  gboolean value = FALSE;
  g_object_get(config, name, &value, nullptr);
  return value != FALSE;
}

// Gives the number that ChoiceOfValues paired with the chosen nick, or `otherwise` for a procedure
// without the argument.
int ChoiceOf(GimpProcedureConfig* config, const char* name, int otherwise) {
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(config), name) == nullptr) return otherwise;
  return gimp_procedure_config_get_choice_id(config, name);
}

// The choices are read only after the dialog, which may change the config, and the file is written
// last, once FinishExport has succeeded.
GimpValueArray* Export(GimpProcedure* procedure, GimpRunMode mode, GimpImage* image, GFile* file,
                       GimpExportOptions* options, GimpMetadata*, GimpProcedureConfig* config,
                       gpointer data) {
  const ExportProcedure& exported = *static_cast<const ExportProcedure*>(data);
  gegl_init(nullptr, nullptr);
  KeptPicture kept;
  // Read before gimp_export_options_get_image, which may make `image` a copy.
  const bool haveKept = ReadKept(image, &kept);
  if (mode == GIMP_RUN_INTERACTIVE && !AskExportValues(procedure, config, image))
    return Results(procedure, GIMP_PDB_CANCEL, std::string());
  const ExportChoices choices = {exported.kind, ChoiceOf(config, DRAVELLO_DEPTH_ARGUMENT, 0),
                                 static_cast<MaskChoice>(ChoiceOf(config, DRAVELLO_MASK_ARGUMENT, kMaskAuto)),
                                 BooleanOf(config, DRAVELLO_PAD_ARGUMENT),
                                 BooleanOf(config, DRAVELLO_STRICT_ARGUMENT)};

  // The capabilities set in CreateProcedure leave out layers, so GIMP merges several into one on a
  // copy, and the first layer of the list is then the whole picture. GIMP_EXPORT_EXPORT reports
  // such a copy, which is deleted below.
  const GimpExportReturn merged = gimp_export_options_get_image(options, &image);
  GList* layers = gimp_image_list_layers(image);
  std::string reason;
  GimpPDBStatusType status = GIMP_PDB_EXECUTION_ERROR;
  if (layers != nullptr) {
    GeglBuffer* buffer = gimp_drawable_get_buffer(GIMP_DRAWABLE(layers->data));
    PictureExport picture;
    StartExport(gegl_buffer_get_width(buffer), gegl_buffer_get_height(buffer), choices,
                haveKept ? &kept : nullptr, &picture);
    std::vector<uint8_t> bytes;
    std::vector<std::string> notices;
    gchar* path = g_file_get_path(file);
    if (!ReadDrawable(buffer, &picture)) {
      reason = OutOfMemoryWords();
    } else if (path == nullptr) {
      reason = CannotWriteWords(ShownName(file).c_str(), g_strerror(ENOENT));
    } else if (FinishExport(&picture, ShownName(file), &bytes, &reason, &notices) &&
               WriteFileBytes(path, bytes, &reason)) {
      for (const std::string& notice : notices) g_message("%s", notice.c_str());
      status = GIMP_PDB_SUCCESS;
    }
    g_free(path);
    g_object_unref(buffer);
  }
  g_list_free(layers);
  if (merged == GIMP_EXPORT_EXPORT) gimp_image_delete(image);
  return Results(procedure, status, reason);
}

// The nick is what the config stores, the value what ChoiceOf reads back, and the label what the
// dialog shows.
GimpChoice* ChoiceOfValues(const ChoiceValue* values, int count) {
  GimpChoice* choice = gimp_choice_new();
  for (int i = 0; i < count; ++i)
    gimp_choice_add(choice, values[i].nick, values[i].value, Translated(values[i].label), nullptr);
  return choice;
}

// Called with a name from QueryProcedures. The load procedures share Load and the export
// procedures share Export, told apart by the table entry given as their data. The entry is not
// copied and has no destroy function, so the table must outlive the procedure.
GimpProcedure* CreateProcedure(GimpPlugIn* plugIn, const gchar* name) {
  for (const LoadProcedure& load : kLoadProcedures) {
    if (strcmp(name, load.name) != 0) continue;
    GimpProcedure* procedure = gimp_load_procedure_new(plugIn, name, GIMP_PDB_PROC_TYPE_PLUGIN, Load,
                                                       const_cast<LoadProcedure*>(&load), nullptr);
    gimp_procedure_set_menu_label(procedure, Translated(load.label));
    gimp_procedure_set_documentation(procedure, Translated(DRAVELLO_LOAD_HELP), nullptr, name);
    gimp_procedure_set_attribution(procedure, DRAVELLO_AUTHOR, DRAVELLO_AUTHOR, DRAVELLO_DATE);
    GimpFileProcedure* fileProcedure = GIMP_FILE_PROCEDURE(procedure);
    gimp_file_procedure_set_mime_types(fileProcedure, load.mimeTypes);
    gimp_file_procedure_set_extensions(fileProcedure, load.extensions);
    gimp_file_procedure_set_magics(fileProcedure, load.magics);
    gimp_file_procedure_set_priority(fileProcedure, load.priority);
    return procedure;
  }
  for (const ExportProcedure& exported : kExportProcedures) {
    if (strcmp(name, exported.name3) != 0) continue;
    GimpProcedure* procedure =
        gimp_export_procedure_new(plugIn, name, GIMP_PDB_PROC_TYPE_PLUGIN, FALSE, Export,
                                  const_cast<ExportProcedure*>(&exported), nullptr);
    gimp_procedure_set_image_types(procedure, "*");
    gimp_procedure_set_menu_label(procedure, Translated(exported.label));
    gimp_procedure_set_documentation(procedure, Translated(DRAVELLO_EXPORT_HELP), nullptr, name);
    gimp_procedure_set_attribution(procedure, DRAVELLO_AUTHOR, DRAVELLO_AUTHOR, DRAVELLO_DATE);
    GimpFileProcedure* fileProcedure = GIMP_FILE_PROCEDURE(procedure);
    gimp_file_procedure_set_format_name(fileProcedure, Translated(exported.label));
    gimp_file_procedure_set_mime_types(fileProcedure, exported.mimeType);
    gimp_file_procedure_set_extensions(fileProcedure, exported.extension);
    gimp_file_procedure_set_priority(fileProcedure, exported.priority);
    gimp_export_procedure_set_capabilities(
        GIMP_EXPORT_PROCEDURE(procedure),
        static_cast<GimpExportCapabilities>(GIMP_EXPORT_CAN_HANDLE_RGB | GIMP_EXPORT_CAN_HANDLE_GRAY |
                                            GIMP_EXPORT_CAN_HANDLE_INDEXED | GIMP_EXPORT_CAN_HANDLE_ALPHA),
        nullptr, nullptr, nullptr);
    if (exported.depthAndMask) {
      // The first entry of each value table is the default, so the order of the tables matters.
      // ChoiceOf finds the arguments by these names.
      gimp_procedure_add_choice_argument(procedure, DRAVELLO_DEPTH_ARGUMENT, Translated(DRAVELLO_DEPTH_LABEL),
                                         Translated(DRAVELLO_DEPTH_HELP),
                                         ChoiceOfValues(kDepthValues, G_N_ELEMENTS(kDepthValues)),
                                         kDepthValues[0].nick, G_PARAM_READWRITE);
      gimp_procedure_add_choice_argument(
          procedure, DRAVELLO_MASK_ARGUMENT, Translated(DRAVELLO_MASK_LABEL), Translated(DRAVELLO_MASK_HELP),
          ChoiceOfValues(kMaskValues, G_N_ELEMENTS(kMaskValues)), kMaskValues[0].nick, G_PARAM_READWRITE);
    }
    if (exported.pad)
      gimp_procedure_add_boolean_argument(procedure, DRAVELLO_PAD_ARGUMENT, Translated(DRAVELLO_PAD_LABEL),
                                          Translated(DRAVELLO_PAD_HELP), FALSE, G_PARAM_READWRITE);
    gimp_procedure_add_boolean_argument(procedure, DRAVELLO_STRICT_ARGUMENT,
                                        Translated(DRAVELLO_STRICT_LABEL), Translated(DRAVELLO_STRICT_HELP),
                                        FALSE, G_PARAM_READWRITE);
    return procedure;
  }
  // Reached for a name that neither table holds.
  return nullptr;
}

}  // namespace

static void dravello_plug_in_class_init(DravelloPlugInClass* type) {
  GimpPlugInClass* plugIn = GIMP_PLUG_IN_CLASS(type);
  // GIMP reaches the functions above through these class slots: first the names, then one
  // procedure by its name.
  plugIn->query_procedures = QueryProcedures;
  plugIn->create_procedure = CreateProcedure;
  plugIn->set_i18n = SetI18n;
}

// Empty, since an instance holds nothing beyond its parent, but G_DEFINE_TYPE requires it.
static void dravello_plug_in_init(DravelloPlugIn*) {}

GIMP_MAIN(dravello_plug_in_get_type())
