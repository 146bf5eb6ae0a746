# Cross-builds the program for Debian's arm64 (64-bit ARM), its tests run
# under qemu-aarch64.
#   cmake --preset arm64  (or -DCMAKE_TOOLCHAIN_FILE=cmake/debian-arm64.cmake)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BIAYA_DEBIAN_ARCHITECTURE arm64)
set(triplet aarch64-linux-gnu)
set(qemu_machine aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-common.cmake)
