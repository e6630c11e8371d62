#include "wic/wic_results.h"

#include <wincodec.h>

#include "formats/picture_decoder.h"

HRESULT HresultOfPicture(int pictureResult) {
  switch (pictureResult) {
    case kPictureOk:
      return S_OK;
    case kPictureNotRecognised:
      return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    case kPictureSizeMismatch:
      return WINCODEC_ERR_BADHEADER;
    case kPictureEmpty:
      return WINCODEC_ERR_BADIMAGE;
    case kPictureStopped:
      return E_ABORT;
    case kPictureBadRows:
      return E_INVALIDARG;
  }
  return E_FAIL;
}
