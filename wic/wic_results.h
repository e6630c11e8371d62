// The core's picture results as WIC's codes: the one place where the decoder
// words them for its hosts.
#pragma once

#include <windows.h>

HRESULT HresultOfPicture(int pictureResult);
