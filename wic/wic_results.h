// The core's picture results and the thumbnail maker's as the COM codes of
// WIC and the shell: the one place where the DLL words them for its hosts.
#pragma once

#include <windows.h>

HRESULT HresultOfPicture(int pictureResult);
HRESULT HresultOfThumbnail(int thumbnailResult);
