# Packages of what `cmake --install` puts in place: a .tar.gz everywhere, a
# .deb where the build is for the Debian machine it runs on, a .zip for Windows.
# `lintian` takes the .deb without an error, and two builds of one commit give
# the same bytes when SOURCE_DATE_EPOCH is set (.ci/stages/70-package.sh).
set(CPACK_PACKAGE_NAME tagfind)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Reads a map file and lists, for a lotag or hitag value typed at its prompt,
every sector that carries it, with its wall count and the co-ordinates of
its first wall.")
# Whoever builds packages to hand out sets their own; the default's domain is
# one reserved for examples, so it reaches nobody.
set(TAGFIND_PACKAGE_CONTACT "tagfind authors <tagfind@example.org>" CACHE STRING "Maintainer named in the packages")
set(CPACK_PACKAGE_CONTACT "${TAGFIND_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)

# The changelog, in the form that Debian reads, signed by the same contact.
configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
tagfind_install_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
# Why lintian's findings about the static link are intended; only the .deb has them.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tagfind COMPONENT deb EXCLUDE_FROM_ALL)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging/per-generator.cmake)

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
