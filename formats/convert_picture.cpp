#include "formats/convert_picture.h"

#include <string.h>

namespace {

struct HostProgress {
  ProgressProc progress;
  intptr_t userData;
};

int ReportToHost(int done, int last, void* context) {
  const HostProgress* host = static_cast<const HostProgress*>(context);
  return host->progress(done, last, host->userData);
}

}  // namespace

PictureLayout CurrentLayout() {
  PictureLayout layout;
  layout.kind = CurrentKind();
  layout.depth = CurrentImage.depth;
  layout.masked = CurrentImageMasked();
  layout.width = CurrentImage.width;
  layout.height = CurrentImage.height;
  return layout;
}

PictureDescription DescriptionOfLayout(const PictureLayout& layout) {
  PictureDescription picture;
  memset(&picture, 0, sizeof picture);
  picture.result = kPictureOk;
  picture.kind = layout.kind;
  picture.depth = layout.depth;
  picture.masked = layout.masked;
  picture.maskFlag = layout.masked ? 1 : 0;
  picture.width = layout.width;
  picture.height = layout.height;
  picture.dataOffset = layout.kind == Pgd ? kPgdHeaderSize : 0;
  picture.dataSize = PixelDataSize(picture);
  return picture;
}

uint64_t PictureDataSize(const PictureLayout& layout) { return DescriptionOfLayout(layout).dataSize; }

int ConvertPicture(const PictureLayout& layout, SourceBytes source, bool invert, uint8_t* pixels,
                   ProgressProc progress, intptr_t userData) {
  const PictureDescription picture = DescriptionOfLayout(layout);
  const PictureRows rows = {pixels, static_cast<uint64_t>(layout.width), kRowsBottomUp};
  HostProgress host = {progress, userData};
  const int result = ConvertPictureData(picture, source.data, source.size, invert, rows,
                                        progress != nullptr ? ReportToHost : nullptr, &host);
  return result == kPictureStopped ? kResultStopped : kResultSuccess;
}
