#include "desktop/qt/image_plugin.h"

#include <QImage>
#include <QLoggingCategory>
#include <QSize>
#include <QVariant>

#include "file_types/file_types.h"
#include "formats/picture_colours.h"

namespace {

Q_LOGGING_CATEGORY(LogPece, "dravello.imageformats.pece", QtWarningMsg)

// Bytes read from the device at a time: what a read holds grows with what
// the device really gives, never with what a header claims.
const qint64 kReadStep = 64 * 1024;

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 6's QImageReader refuses images of more than its allocation limit
// (256 MiB at first); Qt 5 has none, so the plug-in keeps the same one.
const qint64 kLargestImageBytes = 256 * 1024 * 1024;
#endif

bool IsOurFormat(const QByteArray& format) {
  const FileType* type = FileTypeOfName(format.constData());
  return type != nullptr && type->picture;
}

PictureSettings SettingsForFormat(const QByteArray& format) {
  return PictureSettingsForName(format.constData());
}

// Up to `most` bytes from the device, in steps.
QByteArray ReadUpTo(QIODevice* device, qint64 most) {
  QByteArray bytes;
  while (bytes.size() < most) {
    const QByteArray part = device->read(qMin(most - bytes.size(), kReadStep));
    if (part.isEmpty()) break;
    bytes.append(part);
  }
  return bytes;
}

// The bytes the picture on the device takes: for a PGD what its header
// declares, else (an icon or sprite, known by its size) the rest of the
// device; -1 with a warning when the device cannot hold a picture.
qint64 BytesToRead(QIODevice* device, const QByteArray& head, qint64 size) {
  const PictureDescription pgd =
      DescribePicture(reinterpret_cast<const uint8_t*>(head.constData()), head.size(), 0, kSizeNotKnown,
                      DesktopPictureSettings(false, false));
  if (pgd.result != kPictureOk) {
    if (size < 0) return static_cast<qint64>(kLargestPictureFile) + 1;
    return size;
  }
  const uint64_t declared = PgdFileSize(reinterpret_cast<const uint8_t*>(head.constData()));
  if (declared > kLargestPictureFile) {
    qCWarning(LogPece, "%s: its header declares %llu bytes, more than any P/ECE picture takes",
              qPrintable(device->objectName()), static_cast<unsigned long long>(declared));
    return -1;
  }
  if (size >= 0 && static_cast<uint64_t>(size) != declared) {
    qCWarning(LogPece, "damaged P/ECE picture: its header declares %llu bytes, the file has %lld",
              static_cast<unsigned long long>(declared), size);
    return -1;
  }
  return static_cast<qint64>(declared);
}

// A new image of the picture's size, through Qt's allocation limit.
bool AllocateImage(const PictureDescription& picture, QImage::Format format, QImage* image) {
  const QSize size(picture.width, picture.height);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  if (!QImageIOHandler::allocateImage(size, format, image)) {
    qCWarning(LogPece, "a P/ECE picture of %d x %d pixels is larger than Qt's allocation limit",
              picture.width, picture.height);
    return false;
  }
#else
  if (4 * static_cast<qint64>(picture.width) * picture.height > kLargestImageBytes) {
    qCWarning(LogPece, "a P/ECE picture of %d x %d pixels is larger than the plug-in's allocation limit",
              picture.width, picture.height);
    return false;
  }
  *image = QImage(size, format);
#endif
  if (image->isNull()) {
    qCWarning(LogPece, "not enough memory for a P/ECE picture of %d x %d pixels", picture.width,
              picture.height);
    return false;
  }
  return true;
}

}  // namespace

bool PeceImageHandler::StartsLikePgd(QIODevice* device) {
  if (device == nullptr) return false;
  const QByteArray head = device->peek(kPgdHeaderSize);
  if (head.size() < kPgdHeaderSize) return false;
  const PictureDescription picture =
      DescribePicture(reinterpret_cast<const uint8_t*>(head.constData()), head.size(), 0, kSizeNotKnown,
                      DesktopPictureSettings(false, false));
  return picture.result == kPictureOk;
}

PictureDescription PeceImageHandler::Describe() const {
  const QByteArray head = device()->peek(kPgdHeaderSize);
  // A sequential device's size is not known before it is read through.
  const qint64 size = device()->isSequential() ? -1 : device()->size() - device()->pos();
  return DescribePicture(reinterpret_cast<const uint8_t*>(head.constData()), head.size(),
                         size < 0 ? 0 : static_cast<uint64_t>(size),
                         size < 0 ? kSizeNotKnown : kSizeOfWholeInput, SettingsForFormat(format()));
}

bool PeceImageHandler::canRead() const {
  if (device() == nullptr || Describe().result != kPictureOk) return false;
  setFormat(format().isEmpty() ? QByteArray("pgd") : format());
  return true;
}

bool PeceImageHandler::read(QImage* image) {
  if (device() == nullptr) return false;
  const QByteArray head = device()->peek(kPgdHeaderSize);
  const qint64 size = device()->isSequential() ? -1 : device()->size() - device()->pos();
  // What is there is checked before anything is read: a file of the wrong
  // size, or one whose pixel data are mostly missing, costs nothing.
  if (size >= 0) {
    const PictureDescription picture = Describe();
    if (picture.result != kPictureOk) {
      qCWarning(LogPece, "not a P/ECE picture, or a damaged one (%lld bytes)", size);
      return false;
    }
    if (!PictureDataPresent(picture, static_cast<uint64_t>(size))) {
      qCWarning(LogPece, "damaged P/ECE picture: %d x %d pixels, but only %lld bytes", picture.width,
                picture.height, size);
      return false;
    }
  }
  const qint64 wanted = BytesToRead(device(), head, size);
  if (wanted < 0) return false;
  const QByteArray bytes = ReadUpTo(device(), wanted);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const uint64_t length = static_cast<uint64_t>(bytes.size());
  const PictureDescription picture =
      DescribePicture(data, length, length, kSizeOfWholeInput, SettingsForFormat(format()));
  if (picture.result != kPictureOk) {
    qCWarning(LogPece, "not a P/ECE picture, or a damaged one (%llu bytes read)",
              static_cast<unsigned long long>(length));
    return false;
  }
  if (!PictureDataPresent(picture, length)) {
    qCWarning(LogPece, "damaged P/ECE picture: %d x %d pixels, but only %llu bytes", picture.width,
              picture.height, static_cast<unsigned long long>(length));
    return false;
  }
  // Format_ARGB32 is a 32-bit word, which little-endian machines keep as
  // B, G, R, A; elsewhere the bytes go in as RGBA and are turned round.
  const bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  QImage result;
  if (!AllocateImage(picture, littleEndian ? QImage::Format_ARGB32 : QImage::Format_RGBA8888, &result))
    return false;
  const PixelRows rows = {result.bits(), static_cast<uint64_t>(result.bytesPerLine()), kRowsTopDown,
                          littleEndian ? kPixelsBgra : kPixelsRgba};
  const int converted = ConvertPictureColours(picture, data, length, kDesktopInvertLevels,
                                              PictureColoursOf(picture, true), rows, nullptr, nullptr);
  if (converted != kPictureOk) {
    qCWarning(LogPece, "a P/ECE picture that could not be converted");
    return false;
  }
  *image = littleEndian ? result : result.convertToFormat(QImage::Format_ARGB32);
  return true;
}

bool PeceImageHandler::supportsOption(ImageOption option) const {
  return option == Size || option == ImageFormat;
}

QVariant PeceImageHandler::option(ImageOption option) const {
  if (option == ImageFormat) return QImage::Format_ARGB32;
  if (option != Size || device() == nullptr) return QVariant();
  const PictureDescription picture = Describe();
  if (picture.result != kPictureOk) return QVariant();
  return QSize(picture.width, picture.height);
}

QImageIOPlugin::Capabilities PeceImagePlugin::capabilities(QIODevice* device,
                                                           const QByteArray& format) const {
  if (IsOurFormat(format)) return CanRead;
  if (!format.isEmpty() || device == nullptr || !device->isOpen()) return {};
  return PeceImageHandler::StartsLikePgd(device) ? CanRead : Capabilities();
}

QImageIOHandler* PeceImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  QImageIOHandler* handler = new PeceImageHandler;
  handler->setDevice(device);
  handler->setFormat(format);
  return handler;
}
