# The plug-in DLL, the test host and the tests that load the real DLL under Wine.

# The settings dialog template and the version information are compiled into
# the DLL.
enable_language(RC)
include(${PROJECT_SOURCE_DIR}/cmake/version_info.cmake)

# The same commit gives the same bytes wherever and whenever it is built: no
# build folder in what the compiler writes, no time stamp in the PE header.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
add_link_options(-Wl,--no-insert-timestamp)

# The core, with zlib linked in statically (Debian's libz-mingw-w64-dev), so
# that no zlib DLL has to travel with a plug-in. It needs no platform layer;
# the DLLs bring platform/platform_win32.cpp for their own files and blocks.
find_library(DRAVELLO_STATIC_ZLIB NAMES libz.a REQUIRED)
add_library(dravello_core STATIC ${DRAVELLO_CORE_SOURCES})
target_include_directories(dravello_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_core PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
target_link_libraries(dravello_core PUBLIC ${DRAVELLO_STATIC_ZLIB})

# The platform layer as a library of its own, as the native build has it, for
# what links it through another library (the thumbnail maker under the WIC
# DLL).
add_library(dravello_platform STATIC ${PROJECT_SOURCE_DIR}/platform/platform_win32.cpp)
target_include_directories(dravello_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_platform PRIVATE ${DRAVELLO_LIBRARY_FLAGS})

add_library(dravello_plugin SHARED
  ${DRAVELLO_IMAGE_PLUGIN_SOURCES}
  ${PROJECT_SOURCE_DIR}/platform/platform_win32.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_store.cpp
  ${PROJECT_SOURCE_DIR}/settings/stored_settings.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_dialog.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_dialog_swatch.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_dialog_notice.cpp
  ${PROJECT_SOURCE_DIR}/resources/settings_dialog.rc
  ${PROJECT_SOURCE_DIR}/host/unicode_entry_points.cpp
  ${PROJECT_SOURCE_DIR}/host/info_text_wide.cpp
  ${PROJECT_SOURCE_DIR}/host/Dravello.def)
# 32-bit hosts load ".spi" plug-ins, 64-bit hosts ".sph" ones.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DRAVELLO_PLUGIN_SUFFIX ".sph")
else()
  set(DRAVELLO_PLUGIN_SUFFIX ".spi")
endif()
math(EXPR DRAVELLO_BITS "${CMAKE_SIZEOF_VOID_P} * 8")

# dravello_plugin_dll(TARGET NAME [SUFFIX]): a plug-in DLL as hosts load it,
# NAME.spi or NAME.sph (or NAME with SUFFIX) in the build folder.
function(dravello_plugin_dll target name)
  set(suffix ${DRAVELLO_PLUGIN_SUFFIX})
  if(ARGC GREATER 2)
    set(suffix ${ARGV2})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ${suffix}
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  # No runtime DLLs beside the plug-in: the C and C++ runtimes are linked in.
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The exports are stdcall; the module definition names them undecorated.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()

dravello_plugin_dll(dravello_plugin Dravello)
target_link_libraries(dravello_plugin PRIVATE dravello_core advapi32 user32 gdi32 comdlg32)
dravello_add_version_info(dravello_plugin "Dravello${DRAVELLO_PLUGIN_SUFFIX}"
  "P/ECE picture import plug-in for Susie (PGD, PID, PSP; ${DRAVELLO_BITS}-bit)"
  "Susie 用 P/ECE 画像読み込みプラグイン（PGD・PID・PSP、${DRAVELLO_BITS} ビット）")

# The archive plug-in: packs opened like folders.
add_library(dravello_pack_plugin SHARED
  ${PROJECT_SOURCE_DIR}/platform/platform_win32.cpp
  ${PROJECT_SOURCE_DIR}/host/info_text.cpp
  ${PROJECT_SOURCE_DIR}/host/info_text_wide.cpp
  ${PROJECT_SOURCE_DIR}/archive/pack_file_source.cpp
  ${PROJECT_SOURCE_DIR}/archive/host_pack_input.cpp
  ${PROJECT_SOURCE_DIR}/archive/entry_names.cpp
  ${PROJECT_SOURCE_DIR}/archive/plugin_identity.cpp
  ${PROJECT_SOURCE_DIR}/archive/archive_listing.cpp
  ${PROJECT_SOURCE_DIR}/archive/archive_extract.cpp
  ${PROJECT_SOURCE_DIR}/archive/DravelloPack.def)
dravello_plugin_dll(dravello_pack_plugin DravelloPack)
target_compile_definitions(dravello_pack_plugin PRIVATE DRAVELLO_VERSION="${PROJECT_VERSION}")
target_link_libraries(dravello_pack_plugin PRIVATE dravello_core)
dravello_add_version_info(dravello_pack_plugin "DravelloPack${DRAVELLO_PLUGIN_SUFFIX}"
  "P/ECE pack archive plug-in for Susie (FPK, PAR, PVA; ${DRAVELLO_BITS}-bit)"
  "Susie 用 P/ECE パック書庫プラグイン（FPK・PAR・PVA、${DRAVELLO_BITS} ビット）")

# The command-line converter, dravello.exe (dravello32.exe in the 32-bit
# build): the same cli/ sources as the native program, linked statically
# with libpng, libdeflate and zlib so that it runs alone. libpng and
# libdeflate come from tools/mingw-libraries.sh (Debian has neither for
# MinGW); the entries below let png/'s PNG::PNG and Deflate::Deflate be
# them, with the static zlib.
set(DRAVELLO_MINGW_LIBRARIES "" CACHE PATH "libpng and libdeflate built for this target by tools/mingw-libraries.sh")
if(NOT DRAVELLO_MINGW_LIBRARIES)
  if(DEFINED ENV{DRAVELLO_MINGW_CACHE})
    set(DRAVELLO_MINGW_LIBRARIES $ENV{DRAVELLO_MINGW_CACHE}/${CMAKE_SYSTEM_PROCESSOR})
  else()
    set(DRAVELLO_MINGW_LIBRARIES ${PROJECT_SOURCE_DIR}/build/mingw-libraries/${CMAKE_SYSTEM_PROCESSOR})
  endif()
endif()
foreach(file lib/libpng.a include/png.h lib/libdeflate.a include/libdeflate.h)
  if(NOT EXISTS ${DRAVELLO_MINGW_LIBRARIES}/${file})
    message(FATAL_ERROR "No ${file} for ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32 in ${DRAVELLO_MINGW_LIBRARIES}: "
      "run 'bash tools/mingw-libraries.sh ${CMAKE_SYSTEM_PROCESSOR}' first (the Windows converter links it)")
  endif()
endforeach()
get_filename_component(DRAVELLO_STATIC_ZLIB_FOLDER ${DRAVELLO_STATIC_ZLIB} DIRECTORY)
set(PNG_LIBRARY ${DRAVELLO_MINGW_LIBRARIES}/lib/libpng.a CACHE FILEPATH "" FORCE)
set(PNG_PNG_INCLUDE_DIR ${DRAVELLO_MINGW_LIBRARIES}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${DRAVELLO_STATIC_ZLIB} CACHE FILEPATH "" FORCE)
set(ZLIB_INCLUDE_DIR ${DRAVELLO_STATIC_ZLIB_FOLDER}/../include CACHE PATH "" FORCE)
add_library(Deflate::Deflate STATIC IMPORTED)
set_target_properties(Deflate::Deflate PROPERTIES IMPORTED_LOCATION ${DRAVELLO_MINGW_LIBRARIES}/lib/libdeflate.a
                                                  INTERFACE_INCLUDE_DIRECTORIES ${DRAVELLO_MINGW_LIBRARIES}/include)
find_package(PNG REQUIRED)
add_subdirectory(png)
add_subdirectory(artwork)
add_subdirectory(cli)
# The WIC decoder and thumbnail handler, and the installer's custom action.
add_subdirectory(wic)
add_subdirectory(installer)

# The test host and the tests; a release build (BUILD_TESTING off) makes the
# DLLs alone.
if(BUILD_TESTING)
  foreach(part testhost tests/wine tests/wic bench)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${part}/CMakeLists.txt)
      add_subdirectory(${part})
    endif()
  endforeach()
endif()
