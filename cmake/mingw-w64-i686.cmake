# Cross-builds biaya-warnet.exe for 32-bit Windows with mingw-w64; it runs
# on 32-bit and 64-bit Windows alike.
#   cmake --preset windows32  (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
