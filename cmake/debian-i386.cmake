# Cross-builds the program for Debian's i386 (32-bit PCs), its tests run
# under qemu-i386.
#   cmake --preset i386  (or -DCMAKE_TOOLCHAIN_FILE=cmake/debian-i386.cmake)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(BIAYA_DEBIAN_ARCHITECTURE i386)
set(triplet i686-linux-gnu)
set(qemu_machine i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-common.cmake)
