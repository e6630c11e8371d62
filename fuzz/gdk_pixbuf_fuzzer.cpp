// libFuzzer target over the gdk-pixbuf loader, as GTK programs reach it: a
// GdkPixbufLoader of the format "pece", which gdk-pixbuf finds through a
// loaders cache of the fuzzer's own naming the instrumented module (see
// fuzz/CMakeLists.txt; gdk-pixbuf-query-loaders cannot load a module that
// needs the sanitizers' runtime, so the fuzzer writes the cache from the
// module's own fill_info, as that tool does), fed the input in two pieces (the first byte says
// where it is cut). A picture must come with the size the core describes,
// and its size must have been told before its pixels; under the stage's
// memory limit (-malloc_limit_mb) no input may take room its bytes do not
// justify.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "file_types/file_types.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Told {
  int width;
  int height;
  int times;
};

void SizePrepared(GdkPixbufLoader*, int width, int height, gpointer data) {
  Told* told = static_cast<Told*>(data);
  told->width = width;
  told->height = height;
  ++told->times;
}

void WriteList(FILE* out, gchar** items) {
  for (int i = 0; items[i] != nullptr; ++i) fprintf(out, "\"%s\" ", items[i]);
  fprintf(out, "\"\"\n");
}

// The cache gdk-pixbuf-query-loaders would write for the module.
void WriteLoadersCache(const char* module, const char* cache) {
  void* handle = dlopen(module, RTLD_NOW);
  FUZZ_CHECK(handle != nullptr);
  void (*fill)(GdkPixbufFormat*) = reinterpret_cast<void (*)(GdkPixbufFormat*)>(dlsym(handle, "fill_info"));
  FUZZ_CHECK(fill != nullptr);
  GdkPixbufFormat info = {};
  fill(&info);
  FILE* out = fopen(cache, "w");
  FUZZ_CHECK(out != nullptr);
  fprintf(out, "\"%s\"\n\"%s\" %u \"gdk-pixbuf\" \"%s\" \"%s\"\n", module, info.name, info.flags,
          info.description, info.license);
  WriteList(out, info.mime_types);
  WriteList(out, info.extensions);
  for (GdkPixbufModulePattern* pattern = info.signature; pattern->prefix != nullptr; ++pattern)
    fprintf(out, "\"%s\" \"%s\" %d\n", pattern->prefix, pattern->mask != nullptr ? pattern->mask : "",
            pattern->relevance);
  fprintf(out, "\n");
  FUZZ_CHECK(fclose(out) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteLoadersCache(DRAVELLO_FUZZ_LOADER_MODULE, DRAVELLO_FUZZ_LOADERS_CACHE);
  setenv("GDK_PIXBUF_MODULE_FILE", DRAVELLO_FUZZ_LOADERS_CACHE, 1);
  // Load the module once, before the first input: its coverage is counted
  // from the start.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("pece", nullptr);
  FUZZ_CHECK(loader != nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("pece", nullptr);
  FUZZ_CHECK(loader != nullptr);
  Told told = {0, 0, 0};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(SizePrepared), &told);
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  GError* error = nullptr;
  bool written = gdk_pixbuf_loader_write(loader, data, cut, &error);
  if (written) written = gdk_pixbuf_loader_write(loader, data + cut, size - cut, &error);
  g_clear_error(&error);
  const bool closed = gdk_pixbuf_loader_close(loader, &error);
  g_clear_error(&error);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (written && closed && pixbuf != nullptr) {
    // The same bytes as the core sees them: a PGD picture (no icon or
    // sprite once the header is a PGD's), or an icon or sprite by size.
    const bool pgdHeader =
        DescribePicture(data, size, 0, kSizeNotKnown, DesktopPictureSettings(false, false)).result ==
        kPictureOk;
    const PictureDescription picture =
        DescribePicture(data, size, size, kSizeOfWholeInput, DesktopPictureSettings(!pgdHeader, !pgdHeader));
    FUZZ_CHECK(picture.result == kPictureOk);
    FUZZ_CHECK(PictureDataPresent(picture, size));
    FUZZ_CHECK(gdk_pixbuf_get_width(pixbuf) == picture.width &&
               gdk_pixbuf_get_height(pixbuf) == picture.height);
    FUZZ_CHECK(told.times == 1 && told.width == picture.width && told.height == picture.height);
  }
  g_object_unref(loader);
  return 0;
}
