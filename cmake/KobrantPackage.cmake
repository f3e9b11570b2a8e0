# cpack -G DEB in a build makes a Debian package of what cmake --install lays out, below /usr, with
# the documents Debian asks of every package and the library dependencies that dpkg-shlibdeps finds
# in the installed programs.
set(KOBRANT_PACKAGE_MAINTAINER "Kobrant maintainers <maintainers@kobrant.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(KOBRANT_DOC_FOLDER ${CMAKE_INSTALL_DATADIR}/doc/kobrant)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${KOBRANT_DOC_FOLDER})

# Debian wants the changelog and the manual page packed with gzip at its best and without a time
# stamp, so that the same sources always give the same package.
set(packaging_folder ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/resources/kobrant.1.in ${packaging_folder}/kobrant.1 @ONLY)
set(packed_documents)
foreach(document IN ITEMS ${CMAKE_SOURCE_DIR}/resources/debian/changelog ${packaging_folder}/kobrant.1)
  get_filename_component(name ${document} NAME)
  set(packed ${packaging_folder}/${name}.gz)
  add_custom_command(
    OUTPUT ${packed}
    COMMAND gzip -9 -n -c ${document} > ${packed}
    DEPENDS ${document}
    VERBATIM)
  list(APPEND packed_documents ${packed})
endforeach()
add_custom_target(kobrant_packed_documents ALL DEPENDS ${packed_documents})
install(FILES ${packaging_folder}/changelog.gz DESTINATION ${KOBRANT_DOC_FOLDER})
install(FILES ${packaging_folder}/kobrant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kobrant)
set(CPACK_PACKAGE_VENDOR "Kobrant")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "restore chosen files from a tar archive on tape or disk")
set(CPACK_PACKAGE_DESCRIPTION
    "Kobrant shows the catalogue of a tar archive, a listing made earlier by\n"
    "its archiver, as a tree. The user marks the directories and files to\n"
    "restore or to compare with what is on disk, and Kobrant runs its archiver\n"
    "on them, shows the output live, can stop the job and rewinds the tape\n"
    "afterwards. Names are handled byte for byte, nothing is written outside\n"
    "the folder restored into, and catalogues of millions of entries load\n"
    "quickly.\n"
    "\n"
    "The archiver and the tape utility come with it in /usr/lib/kobrant.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The staged tree is made with the packager's umask; the package's folders are always 755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KOBRANT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins are loaded at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/KobrantPackageTools.cmake)

include(CPack)
