#include "desktop/qt/image_plugin.h"

#include <QImage>
#include <QSize>
#include <QVariant>

#include "file_types/file_types.h"
#include "formats/picture_colours.h"

namespace {

const qint64 kLargestInput = static_cast<qint64>(kLargestPictureFile);

bool IsOurFormat(const QByteArray& format) {
  const FileType* type = FileTypeOfName(format.constData());
  return type != nullptr && type->picture;
}

PictureSettings SettingsForFormat(const QByteArray& format) {
  return PictureSettingsForName(format.constData());
}

// The whole input, at most kLargestInput bytes; false when there is more.
bool ReadAll(QIODevice* device, QByteArray* bytes) {
  *bytes = device->read(kLargestInput + 1);
  return bytes->size() <= kLargestInput;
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
  QByteArray bytes;
  if (!ReadAll(device(), &bytes)) return false;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const uint64_t size = static_cast<uint64_t>(bytes.size());
  const PictureDescription picture =
      DescribePicture(data, size, size, kSizeOfWholeInput, SettingsForFormat(format()));
  if (picture.result != kPictureOk) return false;
  // Format_ARGB32 is a 32-bit word, which little-endian machines keep as
  // B, G, R, A; elsewhere the bytes go in as RGBA and are turned round.
  const bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  QImage result(picture.width, picture.height,
                littleEndian ? QImage::Format_ARGB32 : QImage::Format_RGBA8888);
  if (result.isNull()) return false;
  const PixelRows rows = {result.bits(), static_cast<uint64_t>(result.bytesPerLine()), kRowsTopDown,
                          littleEndian ? kPixelsBgra : kPixelsRgba};
  const int converted = ConvertPictureColours(picture, data, size, kDesktopInvertLevels,
                                              PictureColoursOf(picture, true), rows, nullptr, nullptr);
  if (converted != kPictureOk) return false;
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
