# Packages of what `cmake --install` puts in place: a .tar.gz everywhere, a
# .deb where the build is for the Debian machine it runs on, a .zip for Windows.
set(CPACK_PACKAGE_NAME tagfind)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Reads a map file and lists, for a lotag or hitag value typed at its prompt,
every sector that carries it, with its wall count and the co-ordinates of
its first wall.")
set(TAGFIND_PACKAGE_CONTACT "tagfind maintainers <tagfind@invalid>" CACHE STRING "Maintainer named in the packages")
set(CPACK_PACKAGE_CONTACT "${TAGFIND_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR TGZ)
if(WIN32)
  list(APPEND CPACK_GENERATOR ZIP)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  # A cross build's .deb would be labelled with this machine's architecture.
  list(APPEND CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The run-time libraries the binary links, found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
