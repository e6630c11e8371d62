// The Qt image plug-in of P/ECE pictures (PGD, PID, PSP), for Gwenview,
// Dolphin's thumbnails and any Qt program: the converter's pixels with its
// default settings as QImage::Format_ARGB32, the transparent pixels
// transparent. Built for Qt 5 and Qt 6 from this one source.
//
// It reads no more than a picture's header declares, refuses a picture
// whose pixel data are mostly missing before it takes room for its pixels,
// takes that room through Qt's allocation limit (QImageReader's, in Qt 6;
// the same limit by hand in Qt 5), and says why a read failed in the
// logging category "dravello.imageformats.pece" (warnings; shown unless a
// program's rules turn them off).
#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>

#include "formats/picture_decoder.h"

class PeceImageHandler : public QImageIOHandler {
 public:
  bool canRead() const override;
  bool read(QImage* image) override;
  bool supportsOption(ImageOption option) const override;
  QVariant option(ImageOption option) const override;

  // Whether the device's next bytes are a PGD picture's header: the one kind
  // that is known by its content.
  static bool StartsLikePgd(QIODevice* device);

 private:
  // What the device holds, from its first bytes and its size, with icons
  // and sprites recognised where the format (the file's suffix) names them.
  PictureDescription Describe() const;
};

class PeceImagePlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "dravello.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};
