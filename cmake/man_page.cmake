# Man pages from their scdoc sources, with Debian's scdoc.
#
#   dravello_add_man_page(docs/dravello.1.scd)
#
# makes build/man/dravello.1 as part of the default build and installs it
# to ${CMAKE_INSTALL_MANDIR}/man1 (the section is the number in the source's
# name). The page is dated SOURCE_DATE_EPOCH when it is set, as Debian's
# package builds set it. Without scdoc the page is left out, with a message.
include_guard(GLOBAL)
include(GNUInstallDirs)

find_program(DRAVELLO_SCDOC scdoc)

function(dravello_add_man_page source)
  get_filename_component(source ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  get_filename_component(file_name ${source} NAME)
  if(NOT file_name MATCHES "^(.+)\\.([1-9])\\.scd$")
    message(FATAL_ERROR "dravello_add_man_page: ${file_name} is not named PAGE.SECTION.scd")
  endif()
  set(page_name ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
  set(section ${CMAKE_MATCH_2})
  if(NOT DRAVELLO_SCDOC)
    message(STATUS "scdoc not found: the man page ${page_name} is not made (Debian's package scdoc)")
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${page_name})
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${DRAVELLO_SCDOC} -DSOURCE=${source} -DPAGE=${page}
      -P ${PROJECT_SOURCE_DIR}/cmake/run_scdoc.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/run_scdoc.cmake
    COMMENT "Making the man page ${page_name}"
    VERBATIM)
  add_custom_target(man_${CMAKE_MATCH_1} ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
