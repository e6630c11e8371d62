# The native build: recognition and conversion over the POSIX platform layer,
# for unit tests, fuzzing, benchmarks and the command-line converter.

option(DRAVELLO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(DRAVELLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(dravello_core STATIC
  ${DRAVELLO_CORE_SOURCES}
  ${PROJECT_SOURCE_DIR}/platform/platform_posix.cpp)
target_include_directories(dravello_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_core PRIVATE ${DRAVELLO_LIBRARY_FLAGS})

find_package(ZLIB REQUIRED)
add_library(dravello_packs STATIC ${DRAVELLO_PACK_SOURCES})
target_include_directories(dravello_packs PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_packs PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
# The platform layer comes from dravello_core.
target_link_libraries(dravello_packs PUBLIC dravello_core ZLIB::ZLIB)

# A build folder may take only some of the parts, e.g. the fuzzer's own
# folder: -DDRAVELLO_NATIVE_PARTS=fuzz.
set(DRAVELLO_NATIVE_PARTS "tests/unit;bench;fuzz;cli" CACHE STRING "Native parts to build, where present")
foreach(part ${DRAVELLO_NATIVE_PARTS})
  if(EXISTS ${PROJECT_SOURCE_DIR}/${part}/CMakeLists.txt)
    add_subdirectory(${part})
  endif()
endforeach()
