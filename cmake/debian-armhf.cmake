# Cross-builds the program for Debian's armhf (32-bit ARM, hard float: a
# Raspberry Pi-class board), its tests run under qemu-arm.
#   cmake --preset armhf  (or -DCMAKE_TOOLCHAIN_FILE=cmake/debian-armhf.cmake)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BIAYA_DEBIAN_ARCHITECTURE armhf)
set(triplet arm-linux-gnueabihf)
set(qemu_machine arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-common.cmake)
