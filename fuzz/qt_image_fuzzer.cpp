// libFuzzer target over the Qt image plug-in, as Qt programs reach it: a
// QImageReader over the input in a QBuffer, with the format named as a
// file's suffix would name it (none, "pgd", "pid", "psp": the input's last
// byte picks it), the plug-in found through QT_PLUGIN_PATH at the fuzz
// build's own instrumented copy (see fuzz/CMakeLists.txt). A picture must
// come with the size the plug-in told before reading; under the stage's
// memory limit (-malloc_limit_mb) no input may take room its bytes do not
// justify (a read of more than the input, a QImage its bytes do not
// justify).
#include <stdlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include "fuzz/fuzz_check.h"

namespace {

const char* const kFormats[] = {"", "pgd", "pid", "psp"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_PLUGIN_PATH", DRAVELLO_FUZZ_QT_PLUGIN_PATH, 1);
  // The plug-in's warnings say why each read failed: not for every input.
  QLoggingCategory::setFilterRules(QStringLiteral("dravello.imageformats.pece.warning=false"));
  static QCoreApplication application(*argc, *argv);
  FUZZ_CHECK(QImageReader::supportedImageFormats().contains("pgd"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const char* format = kFormats[size == 0 ? 0 : data[size - 1] & 3];
  QImageReader reader(&buffer, format);
  const QSize told = reader.size();
  const QImage image = reader.read();
  const QByteArray used = reader.format();
  if (!image.isNull() && (used == "pgd" || used == "pid" || used == "psp")) {
    FUZZ_CHECK(told.isValid() && image.size() == told);
    FUZZ_CHECK(image.format() == QImage::Format_ARGB32);
    // At least half of a picture's pixel data is there: no picture shows
    // more than sixteen pixels a byte.
    FUZZ_CHECK(static_cast<uint64_t>(image.width()) * image.height() <=
               16 * static_cast<uint64_t>(size) + 1024);
  }
  return 0;
}
