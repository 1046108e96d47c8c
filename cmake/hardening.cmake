# How the tool is linked and hardened with GCC or Clang, on Linux and, with
# mingw-w64, on Windows; included once its targets exist. Two tables below
# say what each platform gets; one helper takes a row when its probe program
# compiles and links with it, and two status lines say what was applied.
#
# Linking: a static PIE keeps address-space layout randomisation for the
# whole image and still starts as cheaply as a static program does (the
# loader's start-up would be most of a run; bench/run measures it). Packed
# relative relocations make its self-relocation at start shorter still. Each
# way is tried in turn, falling back to the next:
#   static PIE with packed relative relocations, static PIE, dynamic PIE,
# and the toolchain's own default when not even a dynamic PIE links. On
# Windows the one way is an image that Windows may load at a random address
# anywhere in the 64-bit space (ASLR with high entropy; the image keeps its
# relocations for it) with data that cannot be run (DEP).
#
# Hardening, in Release builds: on Linux what Debian builds its packages with
# (dpkg-buildflags): fortified libc calls, stack protector and stack-clash
# probes, control-flow protection where the target has it (x86's CET marks,
# Arm's pointer authentication and branch targets), and full RELRO. On
# Windows the stack protector with its run-time (libssp, which the compiler
# driver links when the link gets the flag too) and fortified calls where
# mingw-w64's headers implement them; Windows probes its own stack a page at
# a time, so there is no stack-clash flag to add, and PE images have no RELRO.
#
# Section garbage collection, in Release builds on Linux: each function and
# object in a section of its own, and the link drops those nothing refers to,
# most of them pieces of the static C and C++ libraries that only unused code
# called.
#
# Every probe links (and, where it can be run here, runs) a small program
# with everything the tool's link gets: the flags given on the command line
# (CMAKE_CXX_FLAGS and the linker flags), the flags of the build type, the
# sanitizer and fuzzer flags of this project's own options, and the flags
# taken so far. That is what turns a static link that cannot work into a
# fallback rather than a failed build: a sanitizer's run-time linked
# statically links with only a warning and crashes at start, and a linker
# that does not know an option may only warn and ignore it.
option(TAGFIND_STATIC "Link the tool as a static PIE on Linux with GCC or Clang, where the toolchain can" ON)
option(TAGFIND_HARDEN "Build the tool in Release with the hardening flags Debian's packages get" ON)

# The hardening of Release builds, a row a flag, tried in this order:
#   SYSTEM     a regular expression that CMAKE_SYSTEM_NAME matches whole;
#   PROCESSOR  one that CMAKE_SYSTEM_PROCESSOR matches whole;
#   TAKES      who gets the flag: `compile` the tool's objects, `link` the
#              tool's link, `both` the tool's objects and the link of every
#              program that links the core, whose objects then need the
#              flag's run-time;
#   FLAG;
#   PROBE      the program that must compile and link with it (below).
# A _FORTIFY_SOURCE that the compiler or the user's flags set already is
# left alone: defining it again would be a redefinition warning.
set(tagfind_hardening_table
  # SYSTEM   PROCESSOR                 TAKES    FLAG                          PROBE
  "Linux     .*                        compile  -D_FORTIFY_SOURCE=2           start"
  "Linux     .*                        compile  -fstack-protector-strong      start"
  "Linux     .*                        compile  -fstack-clash-protection      start"
  "Linux     x86_64|AMD64|amd64|i.86   compile  -fcf-protection               start"
  "Linux     aarch64|arm64             compile  -mbranch-protection=standard  start"
  "Linux     .*                        link     -Wl,-z,relro,-z,now           start"
  # The checking copies of fortified calls are in the protector's run-time.
  "Windows   .*                        both     -fstack-protector-strong      start"
  "Windows   .*                        compile  -D_FORTIFY_SOURCE=2           mingw_fortify")

# Section garbage collection in Release builds, in the same form.
set(tagfind_gc_table
  "Linux     .*                        compile  -ffunction-sections           start"
  "Linux     .*                        compile  -fdata-sections               start"
  "Linux     .*                        link     -Wl,--gc-sections             start")

# The ways to link the tool, for every build type, the first that links
# taken: SYSTEM as above; `static` for a way that TAGFIND_STATIC=OFF leaves
# out, `any` otherwise; the compile flag the way needs of the tool's objects
# (or `-`); its link options; and the name the status line
# "tagfind links as NAME" gives it.
set(tagfind_link_way_table
  "Linux    static  -fPIE  '-static-pie -Wl,-z,pack-relative-relocs'  'a static PIE with packed relative relocations'"
  "Linux    static  -fPIE  -static-pie  'a static PIE'"
  "Linux    any     -fPIE  -pie         'a dynamic PIE'"
  "Windows  any     -      -Wl,--dynamicbase,--high-entropy-va,--nxcompat
                                        'a Windows executable with high-entropy ASLR and DEP'")

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  message(WARNING "tagfind hardening: cmake/hardening.cmake knows the flags of GCC and Clang only, "
                  "not of ${CMAKE_CXX_COMPILER_ID}: the tool is built without hardening and links as the toolchain's default")
  message(STATUS "tagfind links as the toolchain's default")
  message(STATUS "tagfind hardening: none (no flags known for the ${CMAKE_CXX_COMPILER_ID} compiler)")
  return()
endif()

include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)
include(CMakeCheckCompilerFlagCommonPatterns)

# The probe programs. `start` uses the C++ library, whose static archive a
# static link needs, and starts as the tool does.
set(tagfind_probe_start [=[
#include <cstdio>
#include <string>
int main(int argc, char** argv) {
    static const std::string name(argc > 0 ? argv[0] : "");
    char line[64];
    return std::snprintf(line, sizeof line, "%zu", name.size()) > 0 ? 0 : 1;
}
]=])

# Compiles only where _FORTIFY_SOURCE is not set yet. The predefined macro is
# looked for with the flags of the build type, since some compilers define it
# only when optimising.
set(tagfind_probe_fortify_unset [=[
#ifdef _FORTIFY_SOURCE
#error _FORTIFY_SOURCE is set already
#endif
int main() { return 0; }
]=])

# For mingw-w64, whose headers say what they fortify in a macro of their
# own: it holds only where they implement the level asked for. The copy's
# length is known at run time only, so it calls the checking copy of the
# run-time, which has to link.
set(tagfind_probe_mingw_fortify [=[
#include <cstring>
#if !defined(__MINGW_FORTIFY_LEVEL) || __MINGW_FORTIFY_LEVEL < 2
#error the headers do not fortify at level 2
#endif
int main(int argc, char** argv) {
    char copy[16] = {};
    std::memcpy(copy, argv[0], static_cast<std::size_t>(argc));
    return copy[0];
}
]=])

# Sets RESULT to whether SOURCE compiles with COMPILE_FLAGS (a list) and
# links with LINK_OPTIONS (a list), with nothing said, and runs where it can:
# not for Windows, whose programs would run under wine, which would make its
# prefix and start its server while configuring.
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
  if(ok AND NOT WIN32 AND (NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR))
    check_cxx_source_runs("${source}" ${var}_RUNS)
    set(ok ${${var}_RUNS})
  endif()
  if(ok)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Sets FIELDS to the words of a table's ROW when its first column matches
# this build's system, and to nothing otherwise.
function(tagfind_row_for_system fields row)
  separate_arguments(words UNIX_COMMAND "${row}")
  list(GET words 0 system)
  if(CMAKE_SYSTEM_NAME MATCHES "^(${system})$")
    set(${fields} "${words}" PARENT_SCOPE)
  else()
    set(${fields} "" PARENT_SCOPE)
  endif()
endfunction()

# tagfind_take_flags(PREFIX TABLE) takes, for each row of TABLE for this
# system and processor, its flag into PREFIX_compile, PREFIX_link or (for
# `both`) PREFIX_compile and PREFIX_core_link, when the row's probe compiles
# and links with it and with everything taken before (tagfind_taken_compile,
# tagfind_taken_link); and into PREFIX_refused when not.
macro(tagfind_take_flags prefix table)
  foreach(row IN LISTS ${table})
    tagfind_row_for_system(fields "${row}")
    if(NOT fields)
      continue()
    endif()
    list(GET fields 1 processors)
    list(GET fields 2 takes)
    list(GET fields 3 flag)
    list(GET fields 4 probe)
    if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(${processors})$")
      continue()
    endif()
    set(probe_compile ${tagfind_taken_compile})
    set(probe_link ${tagfind_taken_link})
    if(takes MATCHES "^(compile|both)$")
      list(APPEND probe_compile ${flag} -Werror)
    endif()
    if(takes MATCHES "^(link|both)$")
      list(APPEND probe_link ${flag})
    endif()
    set(refusal "")
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      tagfind_probe(fortify_unset "${tagfind_probe_fortify_unset}" "${tagfind_taken_compile}" "")
      if(NOT fortify_unset)
        set(refusal "${flag} (set already)")
      endif()
    endif()
    if(refusal STREQUAL "")
      tagfind_probe(flag_ok "${tagfind_probe_${probe}}" "${probe_compile}" "${probe_link}")
      if(NOT flag_ok)
        set(refusal "${flag}")
      endif()
    endif()
    if(NOT refusal STREQUAL "")
      list(APPEND ${prefix}_refused "${refusal}")
    else()
      if(takes MATCHES "^(compile|both)$")
        list(APPEND ${prefix}_compile ${flag})
        list(APPEND tagfind_taken_compile ${flag})
      endif()
      if(takes STREQUAL "link")
        list(APPEND ${prefix}_link ${flag})
      elseif(takes STREQUAL "both")
        list(APPEND ${prefix}_core_link ${flag})
      endif()
      if(takes MATCHES "^(link|both)$")
        list(APPEND tagfind_taken_link ${flag})
      endif()
    endif()
  endforeach()
endmacro()

set(tagfind_release OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CONFIGURATION_TYPES)
  set(tagfind_release ON)
endif()
set(tagfind_harden OFF)
if(TAGFIND_HARDEN AND tagfind_release)
  set(tagfind_harden ON)
endif()

# A system that no table knows is named, so that the missing hardening is not
# mistaken for a toolchain that lacks it.
set(tagfind_ways "")
foreach(row IN LISTS tagfind_link_way_table)
  tagfind_row_for_system(fields "${row}")
  if(fields)
    list(APPEND tagfind_ways "${row}")
  endif()
endforeach()
set(tagfind_system_known FALSE)
foreach(row IN LISTS tagfind_hardening_table)
  tagfind_row_for_system(fields "${row}")
  if(fields)
    set(tagfind_system_known TRUE)
  endif()
endforeach()
if(NOT tagfind_system_known)
  message(WARNING "tagfind hardening: cmake/hardening.cmake has no flags for ${CMAKE_SYSTEM_NAME}: the tool "
                  "is built there without hardening and links as the toolchain's default. Its tables take a row "
                  "for each flag that a system should get.")
endif()

# The compile flag of the ways (position-independent code), probed first: the
# hardening's probes compile with it, and without it no way is tried.
set(tagfind_taken_compile "")
set(tagfind_taken_link "")
set(tagfind_way_compile "")
set(tagfind_way_compiles TRUE)
if(tagfind_ways)
  list(GET tagfind_ways 0 row)
  separate_arguments(words UNIX_COMMAND "${row}")
  list(GET words 2 compile)
  if(NOT compile STREQUAL "-")
    tagfind_probe(tagfind_way_compiles "${tagfind_probe_start}" "${compile}" "")
    if(tagfind_way_compiles)
      set(tagfind_way_compile ${compile})
      set(tagfind_taken_compile ${compile})
    endif()
  endif()
endif()

set(tagfind_harden_compile "")
set(tagfind_harden_link "")
set(tagfind_harden_core_link "")
set(tagfind_harden_refused "")
if(tagfind_harden)
  tagfind_take_flags(tagfind_harden tagfind_hardening_table)
endif()

# The first way of linking that works, with the hardening's flags.
set(tagfind_link_way "the toolchain's default")
set(tagfind_link_options "")
foreach(row IN LISTS tagfind_ways)
  separate_arguments(words UNIX_COMMAND "${row}")
  list(GET words 1 static)
  list(GET words 3 options)
  list(GET words 4 name)
  separate_arguments(options UNIX_COMMAND "${options}")
  if(NOT tagfind_way_compiles)
    break()
  elseif(static STREQUAL "static" AND NOT TAGFIND_STATIC)
    continue()
  endif()
  tagfind_probe(tagfind_way_ok "${tagfind_probe_start}" "${tagfind_taken_compile}" "${options};${tagfind_taken_link}")
  if(tagfind_way_ok)
    set(tagfind_link_way "${name}")
    set(tagfind_link_options ${options})
    list(APPEND tagfind_taken_link ${options})
    break()
  endif()
endforeach()

# Measured: the stripped binary 76 KiB (9%) smaller, a typical run 940 instructions (2%) shorter, wall time alike.
set(tagfind_gc_compile "")
set(tagfind_gc_link "")
if(tagfind_release)
  tagfind_take_flags(tagfind_gc tagfind_gc_table)
endif()

foreach(target IN ITEMS tagfind_core tagfind_process tagfind)
  target_compile_options(${target} PRIVATE ${tagfind_way_compile})
  if(tagfind_harden_compile)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${tagfind_harden_compile}>")
  endif()
  if(tagfind_gc_compile)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${tagfind_gc_compile}>")
  endif()
endforeach()
target_link_options(tagfind PRIVATE ${tagfind_link_options})
if(tagfind_harden_link)
  target_link_options(tagfind PRIVATE "$<$<CONFIG:Release>:${tagfind_harden_link}>")
endif()
if(tagfind_harden_core_link)
  target_link_options(tagfind_core INTERFACE "$<$<CONFIG:Release>:${tagfind_harden_core_link}>")
endif()
if(tagfind_gc_link)
  target_link_options(tagfind PRIVATE "$<$<CONFIG:Release>:${tagfind_gc_link}>")
endif()

message(STATUS "tagfind links as ${tagfind_link_way}")
if(NOT tagfind_system_known)
  message(STATUS "tagfind hardening: none (no flags known for ${CMAKE_SYSTEM_NAME})")
elseif(NOT tagfind_harden)
  message(STATUS "tagfind hardening: none (Release builds only, with TAGFIND_HARDEN)")
else()
  set(applied ${tagfind_harden_compile} ${tagfind_harden_link})
  if(NOT applied)
    set(applied none)
  endif()
  list(JOIN applied " " line)
  if(tagfind_harden_refused)
    list(JOIN tagfind_harden_refused " " refused)
    string(APPEND line " (not available here: ${refused})")
  endif()
  message(STATUS "tagfind hardening: ${line}")
endif()
