# Cross-compiles for 64-bit IBM Z, a big-endian Linux host, and runs what it
# builds (the tests included) under qemu's user-mode emulator. The map file is
# little-endian, so the whole test suite passing here shows that its fields are
# decoded from their bytes and not from the host's memory order.
#
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(TAGFIND_CROSS_TRIPLET s390x-linux-gnu)
set(TAGFIND_CROSS_SYSROOT /usr/${TAGFIND_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${TAGFIND_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TAGFIND_CROSS_TRIPLET}-g++)

# Look for libraries and packages in the target's tree only, so that the
# host's GoogleTest is never picked up; programs still come from the host.
set(CMAKE_FIND_ROOT_PATH ${TAGFIND_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator finds the target's dynamic loader and libraries under -L.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L ${TAGFIND_CROSS_SYSROOT})
