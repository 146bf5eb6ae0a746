# What the 32-bit and the 64-bit Windows builds share: the mingw-w64
# compilers for CMAKE_SYSTEM_PROCESSOR (set by the toolchain file that
# includes this), the POSIX thread model, static linking so the .exe needs
# no DLL beyond Windows' own, and Windows 7 as the oldest Windows to run on.
set(CMAKE_SYSTEM_NAME Windows)

set(triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
# The program itself runs on one thread and starts none, so either model
# serves it; the C++ library's std::mutex and std::thread, which the unit
# tests' GoogleTest needs, come with the POSIX model only (in this gcc).
# Named, since Debian's unsuffixed compilers may be switched to either.
find_program(CMAKE_C_COMPILER NAMES ${triplet}-gcc-posix ${triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triplet}-g++-posix ${triplet}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triplet}-windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7: the headers then hide most of what is newer than it (not every
# constant: the clearing's virtual-terminal flag is there, used only where
# the console accepts it); the imports test checks the functions.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_RC_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
