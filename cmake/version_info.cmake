# Version information for the files that ship, and the list of those files.
#
# dravello_add_version_info(TARGET ORIGINAL_NAME DESCRIPTION_EN DESCRIPTION_JA)
# compiles resources/version_info.rc into TARGET with the project's version,
# the file's original name (as it ships, e.g. Dravello.spi) and its
# description in English and in Japanese. Every target given here is also
# named in release-files.txt in the build folder, which tools/release.sh
# packs: a DLL or program with version information is one that ships.

set(DRAVELLO_COPYRIGHT "Copyright (C) 2026 Larkmoor")

function(dravello_add_version_info target original_name description_en description_ja)
  get_filename_component(internal_name ${original_name} NAME_WE)
  # A program or a DLL, as Explorer tells them.
  set(file_type VFT_DLL)
  if(original_name MATCHES "\\.exe$")
    set(file_type VFT_APP)
  endif()
  set(header_dir ${CMAKE_CURRENT_BINARY_DIR}/version_info/${target})
  file(CONFIGURE OUTPUT ${header_dir}/dravello_version_info.h CONTENT
"// Written by CMake for ${target}. UTF-8, as resources/version_info.rc reads it.
#define DRAVELLO_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define DRAVELLO_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define DRAVELLO_VERSION_TEXT \"${PROJECT_VERSION}\"
#define DRAVELLO_COPYRIGHT \"${DRAVELLO_COPYRIGHT}\"
#define DRAVELLO_INTERNAL_NAME \"${internal_name}\"
#define DRAVELLO_ORIGINAL_NAME \"${original_name}\"
#define DRAVELLO_DESCRIPTION_EN \"${description_en}\"
#define DRAVELLO_DESCRIPTION_JA \"${description_ja}\"
#define DRAVELLO_FILE_TYPE ${file_type}
")
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/resources/version_info.rc)
  # Only the resource compiler looks there; the header name is the same for
  # every target.
  target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${header_dir}>)
  set_property(GLOBAL APPEND PROPERTY DRAVELLO_RELEASE_TARGETS ${target})
endfunction()

# Call once every shipping target is known: release-files.txt holds one line
# per file, "NAME PATH", NAME being the name it ships under.
function(dravello_write_release_files)
  get_property(targets GLOBAL PROPERTY DRAVELLO_RELEASE_TARGETS)
  set(lines "")
  foreach(target ${targets})
    string(APPEND lines "$<TARGET_FILE_NAME:${target}> $<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/release-files.txt CONTENT "${lines}")
endfunction()
