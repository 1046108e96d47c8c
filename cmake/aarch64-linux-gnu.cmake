# Cross-compiles for 64-bit Arm Linux (the laptops and single-board computers
# that level designers also work on) and runs what it builds, the tests
# included, under qemu's user-mode emulator.
#
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# The tool links as a static PIE here too. Debian's aarch64 linker ignores
# -z pack-relative-relocs with a warning, which the link probes of
# hardening.cmake take as a failure, so it falls back to a plain static PIE.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
