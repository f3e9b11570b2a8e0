# Read by cpack before it makes a package. A Debian package's library dependencies come from
# dpkg-shlibdeps, which CPack runs on the programs it picks with file: without either tool CPack
# would stop with a bare message, or make a package that names neither Qt nor libarchive. They are
# looked for along PATH, as a user who runs them would find them.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool IN ITEMS file dpkg-shlibdeps)
    find_program(kobrant_package_tool_${tool} ${tool} PATHS ENV PATH NO_DEFAULT_PATH)
    if(NOT kobrant_package_tool_${tool})
      message(FATAL_ERROR "${tool} is not installed; the package could not name the libraries it needs. "
                          "Install Debian's file and dpkg-dev, for example with scripts/setup.sh --program.")
    endif()
  endforeach()
endif()
