# Read by cpack once for each generator: only the .deb also takes the files
# of the `deb` install component (the lintian overrides), which neither
# `cmake --install` nor the archives install.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 tagfind_build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${tagfind_build_dir}" tagfind deb /)
endif()
