# The Linux desktop: the file types, the thumbnailer, the gdk-pixbuf loader
# and the Qt image plug-ins (the converter installs itself, cli/), and where
# cmake --install puts each (GNUInstallDirs; the loaders' folders as
# gdk-pixbuf and Qt name them, moved under CMAKE_INSTALL_PREFIX).
include(GNUInstallDirs)

option(DRAVELLO_QT5 "With DRAVELLO_DESKTOP: the Qt 5 image plug-in" ON)
option(DRAVELLO_QT6 "With DRAVELLO_DESKTOP: the Qt 6 image plug-in" ON)
option(DRAVELLO_VIEWER "With DRAVELLO_DESKTOP: the viewer dravello-viewer (GTK 4, libadwaita)" ON)

if(DRAVELLO_DESKTOP)
  foreach(part desktop/thumbnailer desktop/gdk_pixbuf desktop/qt tests/desktop bench/desktop)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${part} ${PROJECT_BINARY_DIR}/${part})
  endforeach()
  if(DRAVELLO_VIEWER)
    add_subdirectory(${PROJECT_SOURCE_DIR}/desktop/viewer ${PROJECT_BINARY_DIR}/desktop/viewer)
  endif()
endif()

# The file types go with the converter.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/mime/dravello.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
