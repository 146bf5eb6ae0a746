# Installing and packaging, with CMake's own install rules and CPack:
#   cmake --install build --prefix DIR   DIR/bin/biaya-warnet and its README
#   cpack -G DEB   (in build/)           biaya-warnet_VERSION_ARCH.deb
#   cpack -G ZIP   (in build-windows/)   biaya-warnet-VERSION-win64.zip, the
#                                        stripped .exe and the counter's text
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_VENDOR "biaya-warnet")
set(CPACK_PACKAGE_CONTACT "biaya-warnet <biaya-warnet@localhost>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # One folder to copy to the counter: the .exe and how to start it.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(windows_flavour win64)
  else()
    set(windows_flavour win32)
  endif()
  configure_file(packaging/BACA-SAYA.txt.in BACA-SAYA.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS biaya-warnet RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/BACA-SAYA.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${windows_flavour})
else()
  install(TARGETS biaya-warnet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The dependencies come from the binary itself (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
