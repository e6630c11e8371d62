# Run by dravello_add_man_page: scdoc reads the page's source on its input
# and writes the roff page on its output.
get_filename_component(folder ${PAGE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${PAGE}.part)
  message(FATAL_ERROR "scdoc could not make ${PAGE} from ${SOURCE}")
endif()
file(RENAME ${PAGE}.part ${PAGE})
