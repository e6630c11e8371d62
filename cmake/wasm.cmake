# The WebAssembly build (emcmake cmake): the core and the web page's
# bindings. Debian builds neither zlib, libpng nor libdeflate for
# WebAssembly, so they are compiled here from Debian's source packages, which
# tools/web.sh unpacks (tools/debian-source.sh) and names with the variables
# below.

set(DRAVELLO_WASM_ZLIB_SOURCE "" CACHE PATH "zlib's unpacked source package")
set(DRAVELLO_WASM_PNG_SOURCE "" CACHE PATH "libpng's unpacked source package")
set(DRAVELLO_WASM_DEFLATE_SOURCE "" CACHE PATH "libdeflate's unpacked source package")
if(NOT EXISTS "${DRAVELLO_WASM_ZLIB_SOURCE}/zlib.h" OR NOT EXISTS "${DRAVELLO_WASM_PNG_SOURCE}/png.h"
   OR NOT EXISTS "${DRAVELLO_WASM_DEFLATE_SOURCE}/libdeflate.h")
  message(FATAL_ERROR "Set DRAVELLO_WASM_ZLIB_SOURCE, DRAVELLO_WASM_PNG_SOURCE and DRAVELLO_WASM_DEFLATE_SOURCE "
                      "to the unpacked sources (tools/web.sh does)")
endif()


# WebAssembly SIMD, which every current browser runs (Chrome and Edge 91,
# Firefox 89, Safari 16.4 on): the page's RGBA rows use it, and the compiler
# uses it wherever it can.
add_compile_options(-msimd128)

# Third-party code is built with its own warnings left alone.
set(zlib_dir ${DRAVELLO_WASM_ZLIB_SOURCE})
add_library(dravello_wasm_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c
  ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(dravello_wasm_zlib PUBLIC ${zlib_dir})
target_compile_options(dravello_wasm_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS dravello_wasm_zlib)

# libpng with the configuration its source ships ready-made.
set(png_dir ${DRAVELLO_WASM_PNG_SOURCE})
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${CMAKE_CURRENT_BINARY_DIR}/libpng/pnglibconf.h COPYONLY)
add_library(dravello_wasm_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c ${png_dir}/pngpread.c
  ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c ${png_dir}/pngrutil.c ${png_dir}/pngset.c
  ${png_dir}/pngtrans.c ${png_dir}/pngwio.c ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(dravello_wasm_png PUBLIC ${png_dir} ${CMAKE_CURRENT_BINARY_DIR}/libpng)
target_compile_options(dravello_wasm_png PRIVATE -w)
target_link_libraries(dravello_wasm_png PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS dravello_wasm_png)

# libdeflate's compressor and checksums, which the PNG writer takes. Its
# word (the bit buffer, the match extension's stride) is the pointer's size,
# 32 bits here, though WebAssembly computes in 64 bits as fast: a copy of its
# source with a 64-bit word takes a fifth fewer instructions on a 1-bit
# picture's PNG, for the same bytes.
set(deflate_dir ${CMAKE_CURRENT_BINARY_DIR}/libdeflate)
file(COPY ${DRAVELLO_WASM_DEFLATE_SOURCE}/lib ${DRAVELLO_WASM_DEFLATE_SOURCE}/libdeflate.h DESTINATION ${deflate_dir})
file(READ ${DRAVELLO_WASM_DEFLATE_SOURCE}/common_defs.h deflate_defs)
set(deflate_word "typedef size_t machine_word_t;")
string(FIND "${deflate_defs}" "${deflate_word}" deflate_word_at)
if(deflate_word_at LESS 0)
  message(FATAL_ERROR "libdeflate's common_defs.h no longer has \"${deflate_word}\"")
endif()
string(REPLACE "${deflate_word}" "typedef uint64_t machine_word_t;" deflate_defs "${deflate_defs}")
file(WRITE ${deflate_dir}/common_defs.h "${deflate_defs}")
add_library(dravello_wasm_deflate STATIC
  ${deflate_dir}/lib/deflate_compress.c ${deflate_dir}/lib/adler32.c ${deflate_dir}/lib/crc32.c
  ${deflate_dir}/lib/utils.c)
target_include_directories(dravello_wasm_deflate PUBLIC ${deflate_dir})
target_compile_options(dravello_wasm_deflate PRIVATE -w)
add_library(Deflate::Deflate ALIAS dravello_wasm_deflate)

add_library(dravello_platform STATIC ${PROJECT_SOURCE_DIR}/platform/platform_posix.cpp)
target_include_directories(dravello_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_platform PRIVATE ${DRAVELLO_LIBRARY_FLAGS})

add_library(dravello_core STATIC ${DRAVELLO_CORE_SOURCES})
target_include_directories(dravello_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_core PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
target_link_libraries(dravello_core PUBLIC ZLIB::ZLIB)

add_subdirectory(${PROJECT_SOURCE_DIR}/png ${PROJECT_BINARY_DIR}/png)
add_subdirectory(${PROJECT_SOURCE_DIR}/artwork ${PROJECT_BINARY_DIR}/artwork)
add_subdirectory(web)
