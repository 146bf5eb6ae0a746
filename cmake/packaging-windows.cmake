# The Windows packages: a .zip, one folder to copy to the counter, and an
# NSIS installer (Debian's nsis package) that puts the same files in
# Program Files, a Start-menu shortcut to biaya-warnet.exe and an entry with
# the version in the list of installed programs, and whose uninstaller takes
# all of it away again. It installs silently with /S, into another folder
# with /D=FOLDER. Its pages and the uninstaller's are in the language of the
# user's Windows, Indonesian on an Indonesian one, where NSIS has that
# language, and in English otherwise: CPack's installer script carries every
# language NSIS ships, and NSIS picks the user's.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(windows_flavour win64)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
else()
  set(windows_flavour win32)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
endif()
configure_file(packaging/BACA-SAYA.txt.in BACA-SAYA.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS biaya-warnet RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/BACA-SAYA.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${windows_flavour})

set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
# The installer's title and the name of its Start-menu folder.
set(CPACK_NSIS_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_NSIS_DISPLAY_NAME "${PROJECT_NAME} ${PROJECT_VERSION}")
set(CPACK_NSIS_CONTACT ${BIAYA_MAINTAINER})
set(CPACK_NSIS_UNINSTALL_NAME uninstall)
set(CPACK_NSIS_INSTALLED_ICON_NAME biaya-warnet.exe)
# The Start-menu folder's shortcut, starting the .exe in its own folder
# (the folder the installer wrote it to).
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  [[CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\biaya-warnet.lnk' '$INSTDIR\\biaya-warnet.exe']])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [[Delete '$SMPROGRAMS\\$MUI_TEMP\\biaya-warnet.lnk']])
# CPack's uninstaller removes the key under the vendor's, not the vendor's
# own, which then stays behind empty: the project is its own vendor, so the
# whole key goes. (The Start-menu folder to remove is read beforehand.)
# Before it changes anything, the uninstall stops if the program's files
# are in use, and reads which folders the install made (see below).
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [[!insertmacro BiayaBeforeUninstall
  DeleteRegKey SHCTX 'Software\\biaya-warnet']])
# Installed files take the time they are installed: the installer keeps no
# file's time, so it stays the same from one build to the next (CPack writes
# some of the files it packs, the page of install options, as it packs).
#
# Both installers are one product (packaging/windows-installer.nsh): each
# first uninstalls what either put in before, the 64-bit one refuses
# 32-bit Windows, pointing to the 32-bit one, and neither changes anything
# when it cannot finish.
set(CPACK_NSIS_DEFINES "SetDateSave off
!define BIAYA_FLAVOUR ${windows_flavour}
!define BIAYA_WIN32_SETUP ${PROJECT_NAME}-${PROJECT_VERSION}-win32-setup.exe
!define BIAYA_REGISTRY_KEY ${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}
!include '${PROJECT_SOURCE_DIR}/packaging/windows-installer.nsh'")
