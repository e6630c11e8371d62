// qt_read FILE...: opens each file with QImageReader, as any Qt program
// does, and prints one line for it: "FILE TYPE ok WIDTH HEIGHT FORMAT
// DIGEST", TYPE being the file type Qt's MIME database gives it and DIGEST
// the SHA-256 of the pixels as Format_ARGB32 (rows without padding), or
// "FILE TYPE error REASON" when Qt refuses it. The desktop stage
// compares a picture's line with that of the converter's PNG of it.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTextStream out(stdout);
  for (int i = 1; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
      out << path << " " << type << " error " << reader.errorString() << "\n";
      continue;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < argb.height(); ++y)
      hash.addData(
          QByteArray::fromRawData(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
    out << path << " " << type << " ok " << image.width() << " " << image.height() << " "
        << static_cast<int>(image.format()) << " " << hash.result().toHex() << "\n";
  }
  return 0;
}
