// The gdk-pixbuf loader of P/ECE pictures (PGD, PID, PSP), for every GTK
// program: the converter's pixels with its default settings as RGBA, the
// transparent pixels transparent.
//
// gdk-pixbuf hands over the bytes in pieces (incremental loading, which
// every way of loading goes through). A PGD picture's size goes to the
// caller as soon as its header has arrived, so that a caller that wants
// only the size (gdk_pixbuf_get_file_info) stops there; the bytes it
// gathers never go past what the header declares, and the picture is
// converted once all have arrived, unless most of its pixel data are
// missing. gdk-pixbuf picks this loader by the file type, so icons and
// sprites, which carry no identifying bytes, are recognised here by their
// size alone, at the end: the file's name or type already said what it is.
// Damaged input gives a GError, never anything worse.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "file_types/file_types.h"
#include "formats/picture_colours.h"
#include "formats/picture_decoder.h"

namespace {

struct LoadContext {
  GdkPixbufModuleSizeFunc sizeFunc;
  GdkPixbufModulePreparedFunc preparedFunc;
  GdkPixbufModuleUpdatedFunc updatedFunc;
  gpointer userData;
  GByteArray* bytes;
  bool sizeTold;    // the size callback has been called
  bool sizeOnly;    // and the caller asked for no pixels
  bool pgd;         // the input starts with a PGD header: it is no icon or sprite, whatever its size
  guint64 largest;  // the most bytes the input may have: its PGD header's size field once known
};

// What the user reads when a picture cannot be loaded.
void SetPictureError(GError** error, int result, guint64 size) {
  switch (result) {
    case kPictureSizeMismatch:
      g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                  "Damaged P/ECE picture: its header gives another file size than its %" G_GUINT64_FORMAT
                  " bytes",
                  size);
      break;
    case kPictureEmpty:
      g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                          "Empty P/ECE sprite: the file holds no pixels");
      break;
    default:
      g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_UNKNOWN_TYPE,
                  "Not a P/ECE picture: neither a PGD picture, nor a PID icon (256 bytes), nor a PSP sprite "
                  "(a multiple of 24 bytes); %" G_GUINT64_FORMAT " bytes",
                  size);
      break;
  }
}

void SetMissingDataError(GError** error, const PictureDescription& picture, guint64 size) {
  const guint64 present = size > picture.dataOffset ? size - picture.dataOffset : 0;
  g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
              "Damaged P/ECE picture: %d x %d pixels, but only %" G_GUINT64_FORMAT
              " of their %" G_GUINT64_FORMAT " bytes of pixel data are there",
              picture.width, picture.height, present, picture.dataSize);
}

// Tells the caller the picture's size, once; false when it wants no pixels.
bool TellSize(LoadContext* context, int width, int height) {
  if (!context->sizeTold) {
    context->sizeTold = true;
    if (context->sizeFunc != nullptr) {
      context->sizeFunc(&width, &height, context->userData);
      // The caller may only want the size (it sets 0), or a size the loader
      // cannot give, which it then scales to itself.
      context->sizeOnly = width == 0 || height == 0;
    }
  }
  return !context->sizeOnly;
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError**) {
  LoadContext* context = g_new0(LoadContext, 1);
  context->sizeFunc = sizeFunc;
  context->preparedFunc = preparedFunc;
  context->updatedFunc = updatedFunc;
  context->userData = userData;
  context->bytes = g_byte_array_new();
  context->largest = kLargestPictureFile;
  return context;
}

gboolean LoadIncrement(gpointer data, const guchar* buffer, guint size, GError** error) {
  LoadContext* context = static_cast<LoadContext*>(data);
  if (context->sizeOnly) return TRUE;  // the caller has what it asked for
  if (context->bytes->len + static_cast<guint64>(size) > context->largest) {
    if (context->largest == kLargestPictureFile) {
      g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                          "Not a P/ECE picture: larger than the largest picture there is");
    } else {
      SetPictureError(error, kPictureSizeMismatch, context->bytes->len + static_cast<guint64>(size));
    }
    return FALSE;
  }
  const bool hadHeader = context->bytes->len >= kPgdHeaderSize;
  g_byte_array_append(context->bytes, buffer, size);
  if (hadHeader || context->bytes->len < kPgdHeaderSize) return TRUE;
  // A PGD's header: its size, and the most bytes it may have.
  const PictureDescription picture = DescribePicture(context->bytes->data, context->bytes->len, 0,
                                                     kSizeNotKnown, DesktopPictureSettings(false, false));
  if (picture.result != kPictureOk) return TRUE;  // an icon or sprite, or no picture: told at the end
  context->pgd = true;
  context->largest = PgdFileSize(context->bytes->data);
  if (context->bytes->len > context->largest) {
    SetPictureError(error, kPictureSizeMismatch, context->bytes->len);
    return FALSE;
  }
  TellSize(context, picture.width, picture.height);
  return TRUE;
}

// Recognises and converts the whole input into a new pixbuf for the caller.
gboolean LoadPicture(LoadContext* context, GError** error) {
  if (context->sizeOnly) return TRUE;
  const guint8* bytes = context->bytes->data;
  const guint64 size = context->bytes->len;
  const PictureDescription picture = DescribePicture(bytes, size, size, kSizeOfWholeInput,
                                                     DesktopPictureSettings(!context->pgd, !context->pgd));
  if (picture.result != kPictureOk) {
    SetPictureError(error, picture.result, size);
    return FALSE;
  }
  if (!PictureDataPresent(picture, size)) {
    SetMissingDataError(error, picture, size);
    return FALSE;
  }
  if (!TellSize(context, picture.width, picture.height)) return TRUE;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height);
  if (pixbuf == nullptr) {
    g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                "Not enough memory for a P/ECE picture of %d x %d pixels", picture.width, picture.height);
    return FALSE;
  }
  const PixelRows rows = {gdk_pixbuf_get_pixels(pixbuf),
                          static_cast<uint64_t>(gdk_pixbuf_get_rowstride(pixbuf)), kRowsTopDown, kPixelsRgba};
  const int converted = ConvertPictureColours(picture, bytes, size, kDesktopInvertLevels,
                                              PictureColoursOf(picture, true), rows, nullptr, nullptr);
  if (converted != kPictureOk) {
    g_object_unref(pixbuf);
    SetPictureError(error, converted, size);
    return FALSE;
  }
  if (context->preparedFunc != nullptr) context->preparedFunc(pixbuf, nullptr, context->userData);
  if (context->updatedFunc != nullptr)
    context->updatedFunc(pixbuf, 0, 0, picture.width, picture.height, context->userData);
  g_object_unref(pixbuf);
  return TRUE;
}

gboolean StopLoad(gpointer data, GError** error) {
  LoadContext* context = static_cast<LoadContext*>(data);
  const gboolean loaded = LoadPicture(context, error);
  g_byte_array_unref(context->bytes);
  g_free(context);
  return loaded;
}

// The picture types of the table, with their MIME types and extensions (as
// gdk-pixbuf names them, without the dot), for fill_info.
struct PictureTypeNames {
  const gchar* mimeTypes[kPictureFileTypeCount + 1];
  const gchar* extensions[kPictureFileTypeCount + 1];
};

constexpr PictureTypeNames MakePictureTypeNames() {
  PictureTypeNames names = {};
  for (int i = 0; i < kPictureFileTypeCount; ++i) {
    names.mimeTypes[i] = kFileTypes[i].mimeType;
    names.extensions[i] = kFileTypes[i].extension + 1;
  }
  return names;
}

const PictureTypeNames kPictureTypeNames = MakePictureTypeNames();

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

void fill_vtable(GdkPixbufModule* module) {
  module->begin_load = BeginLoad;
  module->stop_load = StopLoad;
  module->load_increment = LoadIncrement;
}

void fill_info(GdkPixbufFormat* info) {
  // PGD pictures are known by their first bytes; icons and sprites by type.
  static GdkPixbufModulePattern signature[] = {{const_cast<gchar*>("PMBP"), nullptr, 100},
                                               {nullptr, nullptr, 0}};
  // The name programs show for the format (Eye of GNOME among them) and
  // the one they pass to gdk-pixbuf's savers: the format's own name.
  info->name = const_cast<gchar*>("pece");
  info->signature = signature;
  info->description = const_cast<gchar*>(kPgdFileType.name);
  info->mime_types = const_cast<gchar**>(kPictureTypeNames.mimeTypes);
  info->extensions = const_cast<gchar**>(kPictureTypeNames.extensions);
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
