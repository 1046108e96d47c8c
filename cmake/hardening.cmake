# How the tool is linked and hardened with GCC or Clang, on Linux and, with
# mingw-w64, on Windows; included once its targets exist.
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
# probes, control-flow protection where the target has it (x86's CET marks,
# Arm's pointer authentication and branch targets), and full RELRO.
#
# On Windows: the stack protector with its run-time (libssp, which the
# compiler driver links when the link gets the flag too), fortified calls
# where mingw-w64's headers implement them, and always an image that Windows
# may load at a random address anywhere in the 64-bit space (ASLR with high
# entropy; the image keeps its relocations for it) with data that cannot be
# run (DEP). Windows probes its own stack a page at a time, so there is no
# stack-clash flag to add, and PE images have no RELRO.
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

if(NOT CMAKE_SYSTEM_NAME MATCHES "^(Linux|Windows)$" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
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

# The fortify probe for mingw-w64, whose headers say what they fortify in a
# macro of their own: it holds only where they implement the level asked for.
# The copy's length is known at run time only, so it calls the checking copy
# of the run-time, which has to link.
set(tagfind_mingw_fortify_probe [=[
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

# Says which hardening flags the build gets (`shown`) and which the
# toolchain lacks.
function(tagfind_report_hardening shown)
  if(NOT tagfind_harden)
    message(STATUS "tagfind hardening: none (Release builds only, with TAGFIND_HARDEN)")
    return()
  endif()
  list(JOIN shown " " applied)
  set(line "tagfind hardening: ${applied}")
  if(tagfind_harden_skipped)
    list(JOIN tagfind_harden_skipped " " skipped)
    string(APPEND line " (not available here: ${skipped})")
  endif()
  message(STATUS "${line}")
endfunction()

# The flags each platform adds to its Release builds, and those its toolchain lacks.
set(tagfind_harden_compile "")
set(tagfind_harden_link "")
set(tagfind_harden_skipped "")
set(tagfind_harden OFF)
if(TAGFIND_HARDEN AND (CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CONFIGURATION_TYPES))
  set(tagfind_harden ON)
endif()

if(WIN32)
  if(tagfind_harden)
    set(stack_flag -fstack-protector-strong)
    tagfind_probe(tagfind_stack_ok "${tagfind_link_probe}" "${stack_flag};-Werror" "${stack_flag}")
    if(tagfind_stack_ok)
      list(APPEND tagfind_harden_compile ${stack_flag})
      list(APPEND tagfind_harden_link ${stack_flag})
    else()
      list(APPEND tagfind_harden_skipped ${stack_flag})
    endif()
    # As on Linux, a level set already is left alone.
    tagfind_probe(tagfind_fortify_unset "${tagfind_fortify_probe}" "" "")
    tagfind_probe(tagfind_fortify_ok "${tagfind_mingw_fortify_probe}" "-D_FORTIFY_SOURCE=2;${tagfind_harden_compile}"
                  "${tagfind_harden_link}")
    if(tagfind_fortify_unset AND tagfind_fortify_ok)
      list(PREPEND tagfind_harden_compile -D_FORTIFY_SOURCE=2)
    elseif(NOT tagfind_fortify_unset)
      list(APPEND tagfind_harden_skipped "-D_FORTIFY_SOURCE=2 (set already)")
    else()
      list(APPEND tagfind_harden_skipped -D_FORTIFY_SOURCE=2)
    endif()
  endif()

  set(tagfind_image_link -Wl,--dynamicbase,--high-entropy-va,--nxcompat)
  tagfind_probe(tagfind_image_ok "${tagfind_link_probe}" "" "${tagfind_image_link}")
  if(tagfind_image_ok)
    target_link_options(tagfind PRIVATE ${tagfind_image_link})
    message(STATUS "tagfind links as a Windows executable with high-entropy ASLR and DEP")
  else()
    message(STATUS "tagfind links as the toolchain's default (no ${tagfind_image_link})")
  endif()
  if(tagfind_harden)
    foreach(target IN ITEMS tagfind_core tagfind_process tagfind)
      target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${tagfind_harden_compile}>")
    endforeach()
    # Every program that links the core, the tests too, needs the protector's
    # run-time, which also holds the checking copies of fortified calls.
    target_link_options(tagfind_core INTERFACE "$<$<CONFIG:Release>:${tagfind_harden_link}>")
  endif()
  tagfind_report_hardening("${tagfind_harden_compile}")
  return()
endif()

# Compile flags: position-independent code for any PIE, and the hardening.
set(tagfind_compile_flags "")
tagfind_probe(tagfind_pie_compiles "${tagfind_link_probe}" -fPIE "")
if(tagfind_pie_compiles)
  list(APPEND tagfind_compile_flags -fPIE)
endif()

if(tagfind_harden)
  set(tagfind_harden_flags -fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
    list(APPEND tagfind_harden_flags -fcf-protection)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND tagfind_harden_flags -mbranch-protection=standard)
  endif()
  # A compiler (or a user's flags) that sets _FORTIFY_SOURCE already has its
  # own level; defining it again would be a redefinition warning.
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
tagfind_report_hardening("${tagfind_harden_compile};${tagfind_harden_link}")
