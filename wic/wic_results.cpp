/*
 * Two stateless switches turn integer results into HRESULTs in which only the Ok values succeed,
 * so a caller can test with FAILED, as MakeBitmap does before it touches its Thumbnail.
 */
#include "wic/wic_results.h"

#include <wincodec.h>

#include "formats/picture_decoder.h"
#include "thumbnail_maker/thumbnail.h"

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
  // The parameter is a plain int, so a value with no case lands here and fails instead of passing
  // as success.
  return E_FAIL;
}

HRESULT HresultOfThumbnail(int thumbnailResult) {
  switch (thumbnailResult) {
    case kThumbnailOk:
      return S_OK;
    // Both share one code, so the host can't tell them apart.
    case kThumbnailNotRecognised:
    case kThumbnailNoPicture:
      return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    case kThumbnailDamaged:
      return WINCODEC_ERR_BADIMAGE;
    case kThumbnailTooLarge:
      return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    // The same code MakeBitmap returns when BitmapOf gives null.
    case kThumbnailOutOfMemory:
      return E_OUTOFMEMORY;
    case kThumbnailCannotRead:
      return WINCODEC_ERR_STREAMREAD;
    case kThumbnailBadSide:
      return E_INVALIDARG;
  }
  return E_FAIL;
}
