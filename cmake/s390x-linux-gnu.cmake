# Cross-compiles for 64-bit IBM Z, a big-endian Linux host, and runs what it
# builds (the tests included) under qemu's user-mode emulator. The map file is
# little-endian, so the whole test suite passing here shows that its fields are
# decoded from their bytes and not from the host's memory order.
#
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
