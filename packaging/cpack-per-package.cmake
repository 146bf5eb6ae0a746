# Read by cpack before each package is made. Whatever CPack stamps with a
# time of its own takes the build's SOURCE_DATE_EPOCH, and the .zip's
# local times are in UTC, whatever the packer's time zone; the Windows
# installer is named as one, beside the .zip of the same name.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)
if(CPACK_GENERATOR STREQUAL "NSIS")
  string(APPEND CPACK_PACKAGE_FILE_NAME -setup)
endif()
