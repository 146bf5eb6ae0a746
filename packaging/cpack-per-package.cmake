# Read by cpack before each package is made. Whatever CPack stamps with a
# time of its own takes the build's SOURCE_DATE_EPOCH, and the .zip's
# local times are in UTC, whatever the packer's time zone; the Windows
# installer is named as one, beside the .zip of the same name.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)
# A cross build's .deb: dpkg-shlibdeps looks for the libraries of the
# package's architecture (cmake/packaging-debian.cmake).
if(DEFINED CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
if(CPACK_GENERATOR STREQUAL "NSIS")
  string(APPEND CPACK_PACKAGE_FILE_NAME -setup)
endif()
