# Installs the program folder as one unit, plus a launcher, the desktop entry and its icons.
include(GNUInstallDirs)
set(KOBRANT_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/kobrant)

install(DIRECTORY ${KOBRANT_PROGRAM_DIR}/ DESTINATION ${KOBRANT_INSTALL_FOLDER}
        USE_SOURCE_PERMISSIONS
        PATTERN "Kobrant.ini" EXCLUDE)

configure_file(${CMAKE_SOURCE_DIR}/resources/kobrant.sh.in ${CMAKE_BINARY_DIR}/kobrant @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/kobrant DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/kobrant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${KOBRANT_ICON_THEME_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
