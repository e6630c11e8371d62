# The Linux desktop: the file types, the thumbnailer, the gdk-pixbuf loader
# and the Qt image plug-ins (the converter installs itself, cli/), and where
# cmake --install puts each (GNUInstallDirs; the loaders' folders as
# gdk-pixbuf and Qt name them, moved under CMAKE_INSTALL_PREFIX).
include(GNUInstallDirs)

option(DRAVELLO_QT5 "With DRAVELLO_DESKTOP: the Qt 5 image plug-in" ON)
option(DRAVELLO_QT6 "With DRAVELLO_DESKTOP: the Qt 6 image plug-in" ON)
# The viewer where GTK 4 and libadwaita are there (AUTO), or always (ON:
# the packages build it so, and stop without them), or never (OFF).
set(DRAVELLO_VIEWER AUTO CACHE STRING "With DRAVELLO_DESKTOP: the viewer dravello-viewer (GTK 4, libadwaita): ON, OFF or AUTO")

if(DRAVELLO_DESKTOP)
  foreach(part desktop/thumbnailer desktop/gdk_pixbuf desktop/qt tests/desktop bench/desktop)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${part} ${PROJECT_BINARY_DIR}/${part})
  endforeach()
  set(viewer ${DRAVELLO_VIEWER})
  if(DRAVELLO_VIEWER STREQUAL "AUTO")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(DRAVELLO_VIEWER_HOSTS QUIET gtk4>=4.8 libadwaita-1>=1.2)
    set(viewer ${DRAVELLO_VIEWER_HOSTS_FOUND})
    if(NOT viewer)
      message(STATUS "GTK 4 or libadwaita not found: no viewer (libgtk-4-dev, libadwaita-1-dev)")
    endif()
  endif()
  if(viewer)
    add_subdirectory(${PROJECT_SOURCE_DIR}/desktop/viewer ${PROJECT_BINARY_DIR}/desktop/viewer)
  endif()
endif()

# The GIMP plug-in, for each GIMP whose libgimp is there (desktop/gimp).
option(DRAVELLO_GIMP "Build the GIMP plug-in for GIMP 2.10 and for GIMP 3, where their libgimp is found" OFF)
if(DRAVELLO_GIMP)
  add_subdirectory(${PROJECT_SOURCE_DIR}/desktop/gimp ${PROJECT_BINARY_DIR}/desktop/gimp)
endif()

# The file types go with the converter.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/mime/dravello.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
