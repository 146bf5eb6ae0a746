# What the armhf, arm64 and i386 builds share: Debian's cross compilers for
# `triplet` (set, with CMAKE_SYSTEM_PROCESSOR, BIAYA_DEBIAN_ARCHITECTURE
# and `qemu_machine`, by the toolchain file that includes this), that
# architecture's C library and headers to build with in /usr/TRIPLET, and
# qemu-user, which runs the tests' programs here (a container has no binfmt
# registration, so each run names the emulator).
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triplet}-g++ REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run here as on that machine: with its Debian C library and
# dynamic loader, libc6:ARCH, installed beside this machine's
# (dependencies/debian-cross.txt), which is also where the package's
# dependency comes from. The C++ runtime is linked in, into the tests'
# programs as into the program, so that nothing is taken from the cross
# compiler's own copies in /usr/TRIPLET: a loader of one C library with
# the C library of the other was seen to crash in every fork.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
# Without qemu the program and its package are still made; the tests are
# not built (tests/CMakeLists.txt).
find_program(BIAYA_QEMU qemu-${qemu_machine})
if(BIAYA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BIAYA_QEMU})
endif()
