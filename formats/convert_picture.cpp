/*
 * Adapts the decoding layer's row callback to the host's, whose user data travels with its
 * function pointer in one context record, and maps the result to the plug-in's codes.
 */
#include "formats/convert_picture.h"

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

int ConvertPicture(const PictureDescription& picture, const uint8_t* data, uint64_t size, bool invert,
                   uint8_t* pixels, ProgressProc progress, intptr_t userData) {
  const PictureRows rows = {pixels, static_cast<uint64_t>(picture.width), kRowsBottomUp};
  HostProgress host = {progress, userData};
  // ReportToHost calls the host's function unchecked, so without one no callback is passed at all.
  const int result = ConvertPictureData(picture, data, size, invert, rows,
                                        progress != nullptr ? ReportToHost : nullptr, &host);
  return result == kPictureStopped ? kResultStopped : kResultSuccess;
}
