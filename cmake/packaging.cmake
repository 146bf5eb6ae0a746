# Installing and packaging, with CMake's own install rules and CPack:
#   cmake --install build --prefix DIR   DIR/bin/biaya-warnet, its manual page,
#                                        menu entry and documentation
#   cpack -G DEB   (Linux)               biaya-warnet_VERSION_ARCH.deb
#   cpack -G ZIP   (Windows)             biaya-warnet-VERSION-win64.zip (or
#                                        win32): the stripped .exe and the
#                                        counter's text
#   cpack -G NSIS  (Windows)             biaya-warnet-VERSION-win64-setup.exe
#                                        (or win32), installing the same
# The package presets build in folders of their own (build-package*/), so
# that packing never overwrites the install_manifest.txt of a
# `cmake --install` from build/.
include(GNUInstallDirs)

# Who answers for the packages: the project itself, not a person. Its one
# home: the changelog, the copyright file and the package checks take it
# from here.
set(BIAYA_MAINTAINER "biaya-warnet <maintainers@biaya-warnet.id>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# The extended description, from its file: written in a set(), its
# semicolons would part a list, and handed to CPack as a file, its
# apostrophes would be written as XML.
set(BIAYA_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
file(READ ${BIAYA_DESCRIPTION_FILE} CPACK_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_VENDOR "biaya-warnet")
set(CPACK_PACKAGE_CONTACT ${BIAYA_MAINTAINER})
set(CPACK_STRIP_FILES ON)
# Directories the same whatever the umask of the one who packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Every file and folder of a package, and everything else CPack stamps
# with a time, carries the build's SOURCE_DATE_EPOCH (CPack takes it from
# the environment, which cpack-per-package.cmake sets).
set(CPACK_SOURCE_DATE_EPOCH ${BIAYA_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack-per-package.cmake)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-debian.cmake)
endif()

include(CPack)
