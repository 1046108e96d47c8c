# Instrumented builds. Included before the project's targets are made, so that
# the flags reach every one of them: the library, the tool, the tests, the fuzz
# targets and GoogleTest where it is built from source. A sanitizer finding
# anywhere therefore fails the run that meets it.
option(TAGFIND_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAGFIND_FUZZ "Build the libFuzzer targets under fuzz/ (clang only); instruments everything for coverage" OFF)

set(tagfind_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(TAGFIND_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAGFIND_FUZZ needs clang++: libFuzzer comes with clang")
  endif()
  # Coverage feedback must come from the library's code, not only from the
  # fuzz targets' own; the fuzzer's main is linked into the fuzz targets alone.
  add_compile_options(-fsanitize=fuzzer-no-link ${tagfind_sanitizer_flags})
  add_link_options(${tagfind_sanitizer_flags})
elseif(TAGFIND_SANITIZE)
  add_compile_options(${tagfind_sanitizer_flags})
  add_link_options(${tagfind_sanitizer_flags})
endif()

if(TAGFIND_SANITIZE OR TAGFIND_FUZZ)
  # Every program of the project links tagfind_warnings, so this is how each
  # one gets the sanitizers' default options.
  target_sources(tagfind_warnings INTERFACE ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp)
endif()
