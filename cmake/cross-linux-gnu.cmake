# What both cross toolchains share: Debian's cross compilers for the Linux
# target named by CMAKE_SYSTEM_PROCESSOR (set before this is included), its
# libraries under their sysroot, and qemu's user-mode emulator to run what
# is built there, the tests included.
set(CMAKE_SYSTEM_NAME Linux)

set(TAGFIND_CROSS_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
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
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L ${TAGFIND_CROSS_SYSROOT})
