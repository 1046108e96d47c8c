# Packages of what `cmake --install` puts in place: a .tar.gz and, for a
# Debian architecture, a .deb on Linux; a .zip for Windows. `lintian` takes
# the .deb without an error, and two builds of one commit give the same bytes
# when SOURCE_DATE_EPOCH is set (.ci/stages/70-package.sh). The release
# command, packaging/release, packs the same install trees itself, in sorted
# order, for every platform at once.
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

# Packages are named for the system and processor they run on, as the
# release names them: tagfind-VERSION-linux-aarch64, tagfind-VERSION-windows-x86_64.
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
string(REGEX REPLACE "-(amd64)$" "-x86_64" CPACK_SYSTEM_NAME "${CPACK_SYSTEM_NAME}")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

# The changelog, in the form that Debian reads, made from NEWS and signed by
# the same contact. The newest entry of NEWS is the release's; a version
# without one builds, but its packages fail the package stage and the
# release command.
include(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS)
tagfind_changelog_from_news(${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_BINARY_DIR}/packaging/changelog
                            "${TAGFIND_PACKAGE_CONTACT}" tagfind_news_version)
if(NOT tagfind_news_version STREQUAL PROJECT_VERSION)
  message(WARNING "NEWS begins with the entry for ${tagfind_news_version}, not for ${PROJECT_VERSION}: "
                  "add an entry for ${PROJECT_VERSION} at its top")
endif()
tagfind_install_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
# Why lintian's findings about the static link are intended; only the .deb has them.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tagfind COMPONENT deb EXCLUDE_FROM_ALL)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/per-generator.cmake)

set(CPACK_GENERATOR TGZ)
# A .deb is labelled with its Debian architecture: dpkg's own for a build for
# this machine, the target's for a cross build (CPack alone would take this
# machine's).
set(tagfind_debian_architectures x86_64=amd64 aarch64=arm64 s390x=s390x)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  list(APPEND CPACK_GENERATOR DEB)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(pair IN LISTS tagfind_debian_architectures)
    if(pair MATCHES "^${CMAKE_SYSTEM_PROCESSOR}=(.*)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_MATCH_1})
      list(APPEND CPACK_GENERATOR DEB)
    endif()
  endforeach()
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The run-time libraries the binary links, found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
