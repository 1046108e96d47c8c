# The browser build: the tool's core compiled to WebAssembly by emscripten
# (on Debian: apt-get install emscripten), through emscripten's own platform
# file, found beside the emcc on PATH (a link to it, as Debian installs it, is
# followed to the real one).
if(NOT TAGFIND_EMSCRIPTEN_ROOT)
  find_program(TAGFIND_EMCC emcc REQUIRED)
  file(REAL_PATH "${TAGFIND_EMCC}" emcc_file)
  get_filename_component(emcc_dir "${emcc_file}" DIRECTORY)
  set(TAGFIND_EMSCRIPTEN_ROOT "${emcc_dir}" CACHE PATH "emscripten's folder, which holds cmake/Modules/Platform/Emscripten.cmake")
endif()
include("${TAGFIND_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# emcc's JavaScript optimiser, which runs when a program is linked, loads the
# node module acorn. Debian installs it in /usr/share/nodejs, which Debian's
# node searches but a node from elsewhere does not, so every link is told
# where it is, whether the build runs from a preset or not.
set(node_path "$ENV{NODE_PATH}")
if(EXISTS /usr/share/nodejs/acorn)
  list(APPEND node_path /usr/share/nodejs)
endif()
if(node_path)
  string(REPLACE ";" ":" node_path "${node_path}")
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env "NODE_PATH=${node_path}")
endif()
