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

foreach(part tests/unit bench fuzz cli)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${part}/CMakeLists.txt)
    add_subdirectory(${part})
  endif()
endforeach()
