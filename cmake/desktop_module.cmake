# dravello_add_desktop_module(TARGET OUTPUT_NAME NAME OUTPUT_DIRECTORY FOLDER
#                             DESTINATION FOLDER SOURCES FILE... LIBRARIES LIBRARY...)
# One loadable module of the Linux desktop (the gdk-pixbuf loader, each Qt
# image plug-in), built the one way they all are: over the desktop's shared
# facts and the core (file_types/), with the library's flags, only the
# host's entry points visible, every symbol resolved at link time and only
# the libraries it uses linked; built into OUTPUT_DIRECTORY, where the
# build tree's tests load it from, and installed into DESTINATION (under
# the prefix). The module is named lib<NAME>.so.
function(dravello_add_desktop_module target)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "OUTPUT_NAME;OUTPUT_DIRECTORY;DESTINATION" "SOURCES;LIBRARIES")
  add_library(${target} MODULE ${module_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${module_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${module_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE dravello_file_types ${module_LIBRARIES})
  target_compile_options(${target} PRIVATE ${DRAVELLO_LIBRARY_FLAGS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--as-needed)
  install(TARGETS ${target} LIBRARY DESTINATION ${module_DESTINATION})
endfunction()
