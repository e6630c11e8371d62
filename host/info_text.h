// GetPluginInfo's way of handing a text over in pieces: each piece is copied
// while room is left, the first that does not fit is cut where the room ends,
// and the text is always NUL-terminated. Shared by every plug-in of the
// project, in ANSI and in UTF-16.
#pragma once

#include <stdint.h>

// Copies the pieces into buf (bufLen bytes, the NUL included) and returns the
// bytes written, NUL not counted; 0 for no buffer.
int CopyInfoPieces(const char* const* pieces, int count, char* buf, int32_t bufLen);
// The same in UTF-16 (each piece turned from code page 932); bufLen and the
// result count UTF-16 units. Windows only.
int CopyInfoPiecesWide(const char* const* pieces, int count, wchar_t* buf, int32_t bufLen);
