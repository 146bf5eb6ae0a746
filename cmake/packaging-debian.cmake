# The Linux install and its Debian package, to Debian's own standards (what
# lintian checks): the program with its manual page biaya-warnet(1), in
# English and in Indonesian, a menu entry that opens it in a terminal, and
# in the documentation the README, the Debian changelog and a
# machine-readable copyright file. The manual pages and the changelog are
# compressed the way Debian does it (gzip -9n:
# no name, no time).
find_program(GZIP gzip REQUIRED)

# The manual's date is the build's: string(TIMESTAMP) takes it from the
# environment's SOURCE_DATE_EPOCH only.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${BIAYA_SOURCE_DATE_EPOCH})
string(TIMESTAMP BIAYA_MANUAL_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
configure_file(packaging/biaya-warnet.1.in biaya-warnet.1 @ONLY)

# The Indonesian manual page, biaya-warnet(1) in /usr/share/man/id, made at
# build time from the English page's source and its translations by
# paragraph (packaging/po/id.po) with po4a; the build stops when an English
# paragraph has no up-to-date translation (cmake/manual-translation.cmake).
# It is given every figure the English page is given, by the same names.
find_program(PO4A po4a REQUIRED)
find_program(MSGATTRIB msgattrib REQUIRED)
file(STRINGS packaging/biaya-warnet.1.in manual_lines REGEX "@[A-Za-z_]+@")
string(REGEX MATCHALL "@[A-Za-z_]+@" manual_placeholders "${manual_lines}")
list(REMOVE_DUPLICATES manual_placeholders)
set(manual_figures)
foreach(placeholder IN LISTS manual_placeholders)
  string(REPLACE "@" "" name ${placeholder})
  list(APPEND manual_figures "-D${name}=${${name}}")
endforeach()
set(manual_translation ${CMAKE_COMMAND} -DPO4A=${PO4A} -DMSGATTRIB=${MSGATTRIB}
  -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/manual-translation)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.id.1
  COMMAND ${manual_translation} -DACTION=translate
          -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.id.1 ${manual_figures}
          -P ${CMAKE_SOURCE_DIR}/cmake/manual-translation.cmake
  DEPENDS packaging/biaya-warnet.1.in packaging/po/id.po packaging/po/id.add packaging/po/po4a.cfg
          cmake/manual-translation.cmake
  COMMENT "The Indonesian manual page"
  VERBATIM)
add_custom_target(update-manual-translation
  COMMAND ${manual_translation} -DACTION=update -P ${CMAKE_SOURCE_DIR}/cmake/manual-translation.cmake
  VERBATIM)
# The version and the maintainer, from their homes.
configure_file(packaging/changelog.in changelog @ONLY)
configure_file(packaging/copyright.in copyright @ONLY)

set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
add_custom_command(
  OUTPUT ${compressed}/biaya-warnet.1.gz ${compressed}/id/biaya-warnet.1.gz ${compressed}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}/id
  COMMAND ${GZIP} -9n < ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.1 > ${compressed}/biaya-warnet.1.gz
  COMMAND ${GZIP} -9n < ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.id.1 > ${compressed}/id/biaya-warnet.1.gz
  COMMAND ${GZIP} -9n < ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${compressed}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.1 ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.id.1
          ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(compressed-docs ALL
  DEPENDS ${compressed}/biaya-warnet.1.gz ${compressed}/id/biaya-warnet.1.gz ${compressed}/changelog.gz)

install(TARGETS biaya-warnet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version notes (.comment) are of no use in an installed
# program; Debian's own stripping takes them out too.
install(CODE "
  set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/biaya-warnet\")
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                            \"\${program}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${compressed}/biaya-warnet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed}/id/biaya-warnet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/id/man1)
install(FILES packaging/biaya-warnet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/copyright ${compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the binary itself (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is of the architecture its toolchain file
# (cmake/debian-*.cmake) names, not of this machine's, which CPack would
# ask dpkg for. dpkg-shlibdeps, told the same
# (packaging/cpack-per-package.cmake), takes the dependencies from that
# architecture's own C library package, installed beside this machine's
# (dependencies/debian-cross.txt), as a build on that machine would.
if(DEFINED BIAYA_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BIAYA_DEBIAN_ARCHITECTURE})
endif()
