# How the tool is linked and hardened on Linux with GCC or Clang; included
# once its targets exist. Cross builds for other systems bring their own
# flags in their toolchain files.
#
# Linking: a static PIE keeps address-space layout randomisation for the
# whole image and still starts as cheaply as a static program does (the
# loader's start-up would be most of a run; bench/run measures it). Packed
# relative relocations make its self-relocation at start shorter still. Each
# way is tried in turn, falling back to the next:
#   static PIE with packed relative relocations, static PIE, dynamic PIE,
# and the toolchain's own default when not even a dynamic PIE links. What
# the build ends with is printed as one status line.
#
# Hardening, in Release builds: what Debian builds its packages with
# (dpkg-buildflags): fortified libc calls, stack protector and stack-clash
# probes, control-flow protection where the target has it, and full RELRO.
#
# Section garbage collection, in Release builds: each function and object in
# a section of its own, and the link drops those nothing refers to, most of
# them pieces of the static C and C++ libraries that only unused code called.
#
# Every check links (and, where it can be run here, runs) a small program
# with everything the tool's link gets: the flags given on the command line
# (CMAKE_CXX_FLAGS and the linker flags), the flags of the build type, the
# sanitizer and fuzzer flags of this project's own options. That is what
# turns a static link that cannot work into a fallback rather than a failed
# build: a sanitizer's run-time linked statically links with only a warning
# and crashes at start, and a linker that does not know an option may only
# warn and ignore it.
option(TAGFIND_STATIC "Link the tool as a static PIE on Linux with GCC or Clang, where the toolchain can" ON)
option(TAGFIND_HARDEN "Build the tool in Release with the hardening flags Debian's packages get" ON)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  return()
endif()

include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)
include(CMakeCheckCompilerFlagCommonPatterns)

# Uses the C++ library, whose static archive a static link needs, and starts
# as the tool does.
set(tagfind_link_probe [=[
#include <cstdio>
#include <string>
int main(int argc, char** argv) {
    static const std::string name(argc > 0 ? argv[0] : "");
    char line[64];
    return std::snprintf(line, sizeof line, "%zu", name.size()) > 0 ? 0 : 1;
}
]=])

# The predefined macro is looked for with the flags of the build type, since
# some compilers define it only when optimising.
set(tagfind_fortify_probe [=[
#ifdef _FORTIFY_SOURCE
#error _FORTIFY_SOURCE is set already
#endif
int main() { return 0; }
]=])

# Sets RESULT to whether SOURCE compiles with COMPILE_FLAGS (a list) and
# links with LINK_OPTIONS (a list), with nothing said, and runs where it can.
# The answer is cached under a name made of everything that goes into it, so
# a build folder configured again with other flags asks again.
function(tagfind_probe result source compile_flags link_options)
  get_directory_property(project_compile_options COMPILE_OPTIONS)
  get_directory_property(project_link_options LINK_OPTIONS)
  set(compile ${project_compile_options} ${compile_flags})
  set(link ${project_link_options} ${link_options})
  if(CMAKE_BUILD_TYPE)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  endif()
  string(MD5 key "${source}|${CMAKE_CXX_COMPILER}|${CMAKE_SYSROOT}|${CMAKE_CXX_FLAGS}|${CMAKE_CXX_FLAGS_${config}}|\
${CMAKE_EXE_LINKER_FLAGS}|${CMAKE_EXE_LINKER_FLAGS_${config}}|${compile}|${link}")
  set(var TAGFIND_PROBE_${key})

  list(JOIN compile " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${link})
  set(CMAKE_REQUIRED_QUIET ON)
  check_compiler_flag_common_patterns(common_patterns)
  check_cxx_source_compiles("${source}" ${var}_LINKS FAIL_REGEX "[Ww]arning:" ${common_patterns})
  set(ok ${${var}_LINKS})
  if(ok AND (NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR))
    check_cxx_source_runs("${source}" ${var}_RUNS)
    set(ok ${${var}_RUNS})
  endif()
  if(ok)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Compile flags: position-independent code for any PIE, and the hardening.
set(tagfind_compile_flags "")
tagfind_probe(tagfind_pie_compiles "${tagfind_link_probe}" -fPIE "")
if(tagfind_pie_compiles)
  list(APPEND tagfind_compile_flags -fPIE)
endif()

set(tagfind_harden_compile "")
set(tagfind_harden_link "")
set(tagfind_harden_skipped "")
set(tagfind_harden OFF)
if(TAGFIND_HARDEN AND (CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CONFIGURATION_TYPES))
  set(tagfind_harden ON)
  # A compiler (or a user's flags) that sets _FORTIFY_SOURCE already has its
  # own level; defining it again would be a redefinition warning.
  set(tagfind_harden_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  tagfind_probe(tagfind_fortify_unset "${tagfind_fortify_probe}" "" "")
  if(tagfind_fortify_unset)
    list(PREPEND tagfind_harden_flags -D_FORTIFY_SOURCE=2)
  else()
    list(APPEND tagfind_harden_skipped "-D_FORTIFY_SOURCE=2 (set already)")
  endif()
  foreach(flag IN LISTS tagfind_harden_flags)
    tagfind_probe(tagfind_flag_ok "${tagfind_link_probe}" "${tagfind_compile_flags};${flag};-Werror" "")
    if(tagfind_flag_ok)
      list(APPEND tagfind_harden_compile ${flag})
    else()
      list(APPEND tagfind_harden_skipped ${flag})
    endif()
  endforeach()
  tagfind_probe(tagfind_relro_ok "${tagfind_link_probe}" "${tagfind_compile_flags}" "-Wl,-z,relro,-z,now")
  if(tagfind_relro_ok)
    set(tagfind_harden_link -Wl,-z,relro,-z,now)
  else()
    list(APPEND tagfind_harden_skipped -Wl,-z,relro,-z,now)
  endif()
endif()

# The first way of linking that works, with the hardening's link flags.
set(tagfind_link_ways "")
if(TAGFIND_STATIC)
  list(APPEND tagfind_link_ways "a static PIE with packed relative relocations=-static-pie -Wl,-z,pack-relative-relocs"
       "a static PIE=-static-pie")
endif()
list(APPEND tagfind_link_ways "a dynamic PIE=-pie")
set(tagfind_link_way "the toolchain's default (no PIE links)")
set(tagfind_link_options "")
if(tagfind_pie_compiles)
  foreach(way IN LISTS tagfind_link_ways)
    string(REGEX REPLACE "=.*" "" name "${way}")
    string(REGEX REPLACE "^[^=]*=" "" options "${way}")
    separate_arguments(options UNIX_COMMAND "${options}")
    tagfind_probe(tagfind_way_ok "${tagfind_link_probe}" "${tagfind_compile_flags};${tagfind_harden_compile}"
                  "${options};${tagfind_harden_link}")
    if(tagfind_way_ok)
      set(tagfind_link_way "${name}")
      set(tagfind_link_options ${options})
      break()
    endif()
  endforeach()
endif()

# Measured: the stripped binary 76 KiB (9%) smaller, a typical run 940 instructions (2%) shorter, wall time alike.
set(tagfind_gc_compile "")
set(tagfind_gc_link "")
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CONFIGURATION_TYPES)
  tagfind_probe(tagfind_gc_ok "${tagfind_link_probe}"
                "${tagfind_compile_flags};${tagfind_harden_compile};-ffunction-sections;-fdata-sections"
                "${tagfind_link_options};${tagfind_harden_link};-Wl,--gc-sections")
  if(tagfind_gc_ok)
    set(tagfind_gc_compile -ffunction-sections -fdata-sections)
    set(tagfind_gc_link -Wl,--gc-sections)
  endif()
endif()

foreach(target IN ITEMS tagfind_core tagfind_process tagfind)
  target_compile_options(${target} PRIVATE ${tagfind_compile_flags})
  if(tagfind_harden)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${tagfind_harden_compile}>")
  endif()
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${tagfind_gc_compile}>")
endforeach()
target_link_options(tagfind PRIVATE ${tagfind_link_options})
if(tagfind_harden)
  target_link_options(tagfind PRIVATE "$<$<CONFIG:Release>:${tagfind_harden_link}>")
endif()
target_link_options(tagfind PRIVATE "$<$<CONFIG:Release>:${tagfind_gc_link}>")

message(STATUS "tagfind links as ${tagfind_link_way}")
if(tagfind_harden)
  list(JOIN tagfind_harden_compile " " applied)
  list(JOIN tagfind_harden_link " " applied_link)
  set(hardening_line "tagfind hardening: ${applied} ${applied_link}")
  if(tagfind_harden_skipped)
    list(JOIN tagfind_harden_skipped " " skipped)
    string(APPEND hardening_line " (not available here: ${skipped})")
  endif()
  message(STATUS "${hardening_line}")
else()
  message(STATUS "tagfind hardening: none (Release builds only, with TAGFIND_HARDEN)")
endif()
