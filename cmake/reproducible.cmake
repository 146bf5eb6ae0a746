# The same commit builds to the same bytes in any folder: the .exe, the .deb
# and the Windows .zip and installer. Every time stamp a package holds is
# SOURCE_DATE_EPOCH (https://reproducible-builds.org/specs/source-date-epoch/);
# without it, the time of the last commit, so a plain build is reproducible
# too, and outside a git checkout the time of CMakeLists.txt.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(BIAYA_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE BIAYA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR BIAYA_SOURCE_DATE_EPOCH STREQUAL "")
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt BIAYA_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT BIAYA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${BIAYA_SOURCE_DATE_EPOCH}")
endif()

# No folder's name in the objects (the file names of assertions and of any
# debugging information); the build folder before the source folder, which
# may hold it, since the compiler takes the last map that fits.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
# No link time in the .exe's header.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
