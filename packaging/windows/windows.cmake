# The Windows program and what is installed with it. Included for Windows
# builds once the tool's target exists.
#
# The program carries two resources: its application manifest, which runs it
# with the rights of whoever starts it, lets it open paths longer than 260
# characters where Windows allows them, and declares the Windows versions it
# was made for; and its version information, which Explorer's properties and
# installers show.
#
# The zip is laid out for someone who unzips it on Windows: the program, its
# README and its licence side by side, as text files with CR LF line ends.
enable_language(RC)

# The version resource takes four numbers; the parts CMake's version leaves out are 0.
set(tagfind_rc_version "")
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND tagfind_rc_version 0)
  else()
    list(APPEND tagfind_rc_version ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN tagfind_rc_version "," tagfind_rc_version_commas)
list(JOIN tagfind_rc_version "." tagfind_rc_version_dots)
# The licence's copyright line, so that it is written once.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE tagfind_copyright REGEX "^Copyright " LIMIT_COUNT 1)

set(windows_dir ${PROJECT_BINARY_DIR}/packaging/windows)
set(TAGFIND_MANIFEST ${windows_dir}/tagfind.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tagfind.manifest.in ${TAGFIND_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tagfind.rc.in ${windows_dir}/tagfind.rc @ONLY)
target_sources(tagfind PRIVATE ${windows_dir}/tagfind.rc)
# The resource compiler does not know that the script reads the manifest.
set_source_files_properties(${windows_dir}/tagfind.rc PROPERTIES OBJECT_DEPENDS ${TAGFIND_MANIFEST})
if(MSVC)
  # Its linker would add a manifest of its own beside this one.
  target_link_options(tagfind PRIVATE /MANIFEST:NO)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${windows_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS tagfind RUNTIME DESTINATION .)
install(FILES ${windows_dir}/README.txt ${windows_dir}/LICENSE.txt DESTINATION .)
