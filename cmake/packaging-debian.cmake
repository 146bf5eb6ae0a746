# The Linux install and its Debian package, to Debian's own standards (what
# lintian checks): the program with its manual page biaya-warnet(1), a menu
# entry that opens it in a terminal, and in the documentation the README,
# the Debian changelog and a machine-readable copyright file. The manual
# page and the changelog are compressed the way Debian does it (gzip -9n:
# no name, no time).
find_program(GZIP gzip REQUIRED)

# The manual's date is the build's: string(TIMESTAMP) takes it from the
# environment's SOURCE_DATE_EPOCH only.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${BIAYA_SOURCE_DATE_EPOCH})
string(TIMESTAMP BIAYA_MANUAL_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
configure_file(packaging/biaya-warnet.1.in biaya-warnet.1 @ONLY)
# The version and the maintainer, from their homes.
configure_file(packaging/changelog.in changelog @ONLY)
configure_file(packaging/copyright.in copyright @ONLY)

set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
add_custom_command(OUTPUT ${compressed}/biaya-warnet.1.gz ${compressed}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
  COMMAND ${GZIP} -9n < ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.1 > ${compressed}/biaya-warnet.1.gz
  COMMAND ${GZIP} -9n < ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${compressed}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/biaya-warnet.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(compressed-docs ALL
  DEPENDS ${compressed}/biaya-warnet.1.gz ${compressed}/changelog.gz)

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
install(FILES packaging/biaya-warnet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/copyright ${compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the binary itself (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
