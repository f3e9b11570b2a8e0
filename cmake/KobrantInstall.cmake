# Installs the program folder as one unit, plus a launcher, the desktop entry and its icons.
include(GNUInstallDirs)
set(KOBRANT_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/kobrant)

# The programs go in as targets, so that an install with --strip (or a package) strips them; the
# rest of the folder is readable by all, whatever the umask of the build.
install(TARGETS kobrant kobrant_tar kobrant_tape RUNTIME DESTINATION ${KOBRANT_INSTALL_FOLDER})
install(DIRECTORY ${KOBRANT_PROGRAM_DIR}/ DESTINATION ${KOBRANT_INSTALL_FOLDER}
        PATTERN "Kobrant.ini" EXCLUDE
        REGEX "/(Kobrant|TAR\\.EXE|TAPE\\.EXE)$" EXCLUDE)

configure_file(${CMAKE_SOURCE_DIR}/resources/kobrant.sh.in ${CMAKE_BINARY_DIR}/kobrant @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/kobrant DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/kobrant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${KOBRANT_ICON_THEME_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
