# The native build: the core over the POSIX platform layer, for unit tests,
# fuzzing, benchmarks and the command-line converter.

option(DRAVELLO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(DRAVELLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
option(DRAVELLO_SANITIZE_THREADS "Build with the thread sanitizer" OFF)
if(DRAVELLO_SANITIZE_THREADS)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

add_library(dravello_platform STATIC ${PROJECT_SOURCE_DIR}/platform/platform_posix.cpp)
target_include_directories(dravello_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_platform PRIVATE ${DRAVELLO_LIBRARY_FLAGS})

find_package(ZLIB REQUIRED)
add_library(dravello_core STATIC ${DRAVELLO_CORE_SOURCES})
target_include_directories(dravello_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_core PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
target_link_libraries(dravello_core PUBLIC ZLIB::ZLIB)

# The image plug-in's exports, natively, for their tests, over the POSIX
# platform layer.
add_library(dravello_image_plugin STATIC ${DRAVELLO_IMAGE_PLUGIN_SOURCES})
target_compile_options(dravello_image_plugin PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
target_link_libraries(dravello_image_plugin PUBLIC dravello_core dravello_platform)

# The PNG writer, for the converter and the benchmarks that measure it, over
# Debian's libdeflate (libdeflate-dev).
find_path(DRAVELLO_DEFLATE_INCLUDE libdeflate.h)
find_library(DRAVELLO_DEFLATE_LIBRARY deflate)
if(DRAVELLO_DEFLATE_INCLUDE AND DRAVELLO_DEFLATE_LIBRARY)
  add_library(Deflate::Deflate UNKNOWN IMPORTED)
  set_target_properties(Deflate::Deflate PROPERTIES IMPORTED_LOCATION ${DRAVELLO_DEFLATE_LIBRARY}
                                                    INTERFACE_INCLUDE_DIRECTORIES ${DRAVELLO_DEFLATE_INCLUDE})
  add_subdirectory(${PROJECT_SOURCE_DIR}/png ${PROJECT_BINARY_DIR}/png)
endif()

# The artwork readers of encode, over libpng, for the converter.
find_package(PNG)
if(PNG_FOUND)
  add_subdirectory(${PROJECT_SOURCE_DIR}/artwork ${PROJECT_BINARY_DIR}/artwork)
endif()

# A build folder may take only some of the parts, e.g. the fuzzer's own
# folder: -DDRAVELLO_NATIVE_PARTS=fuzz.
set(DRAVELLO_NATIVE_PARTS "tests/unit;tests/threads;bench;fuzz;cli" CACHE STRING "Native parts to build, where present")
foreach(part ${DRAVELLO_NATIVE_PARTS})
  if(EXISTS ${PROJECT_SOURCE_DIR}/${part}/CMakeLists.txt)
    add_subdirectory(${part})
  endif()
endforeach()
