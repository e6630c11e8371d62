# The plug-in DLL, the test host and the tests that load the real DLL under Wine.

# The settings dialog template is compiled into the DLL.
enable_language(RC)

add_library(dravello_plugin SHARED
  ${DRAVELLO_CORE_SOURCES}
  ${PROJECT_SOURCE_DIR}/platform/platform_win32.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_store.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_dialog.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_dialog_swatch.cpp
  ${PROJECT_SOURCE_DIR}/settings/settings_dialog_notice.cpp
  ${PROJECT_SOURCE_DIR}/resources/settings_dialog.rc
  ${PROJECT_SOURCE_DIR}/host/unicode_entry_points.cpp
  ${PROJECT_SOURCE_DIR}/host/Dravello.def)
target_include_directories(dravello_plugin PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(dravello_plugin PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
# 32-bit hosts load ".spi" plug-ins, 64-bit hosts ".sph" ones.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DRAVELLO_PLUGIN_SUFFIX ".sph")
else()
  set(DRAVELLO_PLUGIN_SUFFIX ".spi")
endif()
set_target_properties(dravello_plugin PROPERTIES
  OUTPUT_NAME Dravello PREFIX "" SUFFIX ${DRAVELLO_PLUGIN_SUFFIX}
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# No runtime DLLs beside the plug-in: the C and C++ runtimes are linked in.
target_link_options(dravello_plugin PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The exports are stdcall; the module definition names them undecorated.
  target_link_options(dravello_plugin PRIVATE -Wl,--enable-stdcall-fixup)
endif()
target_link_libraries(dravello_plugin PRIVATE advapi32 user32 gdi32 comdlg32)

foreach(part testhost tests/wine bench)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${part}/CMakeLists.txt)
    add_subdirectory(${part})
  endif()
endforeach()
