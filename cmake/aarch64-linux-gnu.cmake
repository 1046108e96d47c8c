# Cross-compiles for 64-bit Arm Linux (the laptops and single-board computers
# that level designers also work on) and runs what it builds, the tests
# included, under qemu's user-mode emulator.
#
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# The tool links as a static PIE here too. Debian's aarch64 linker ignores
# -z pack-relative-relocs with a warning, which the link probes of
# hardening.cmake take as a failure, so it falls back to a plain static PIE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TAGFIND_CROSS_TRIPLET aarch64-linux-gnu)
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
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${TAGFIND_CROSS_SYSROOT})
