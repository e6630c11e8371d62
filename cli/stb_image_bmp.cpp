// stb_image's implementation, compiled here with its BMP reader alone: the
// header is Debian's (libstb-dev), and so the same code serves the native
// and the Windows converter without a library to link or ship.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
