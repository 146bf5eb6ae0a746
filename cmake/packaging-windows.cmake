# The Windows packages: a .zip, one folder to copy to the counter, and an
# NSIS installer (Debian's nsis package) that puts the same files in
# Program Files, a Start-menu shortcut to biaya-warnet.exe and an entry with
# the version in the list of installed programs, and whose uninstaller takes
# all of it away again. It installs silently with /S, into another folder
# with /D=FOLDER. Its pages and messages and the uninstaller's are in
# Indonesian on an Indonesian Windows and in English on any other (see
# below).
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

# The installer's languages: CPack's own installer script with its list of
# every language NSIS ships cut to English, the first and so the one taken
# where the user's is not there, and Indonesian. The whole list made each
# installer 120 KB larger and took makensis five times as long. CPack
# looks for the script in CMAKE_MODULE_PATH before its own.
set(nsis_script ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
if(NOT EXISTS ${nsis_script})
  message(FATAL_ERROR "No installer script of CPack's at ${nsis_script}")
endif()
file(READ ${nsis_script} script)
foreach(language English Indonesian)
  string(REPLACE "MUI_LANGUAGE \"${language}\"" "MUI_LANGUAGE_KEPT \"${language}\"" script "${script}")
endforeach()
string(REGEX REPLACE "[ \t]*!insertmacro MUI_LANGUAGE \"[^\n]*\n" "" script "${script}")
string(REPLACE "MUI_LANGUAGE_KEPT" "MUI_LANGUAGE" script "${script}")
string(REGEX MATCHALL "MUI_LANGUAGE \"[A-Za-z]+\"" kept "${script}")
if(NOT kept STREQUAL "MUI_LANGUAGE \"English\";MUI_LANGUAGE \"Indonesian\"")
  message(FATAL_ERROR "CPack's installer script in ${nsis_script} does not list English first "
                      "and then Indonesian among its languages: ${kept}")
endif()
# Two of its pages' contents go too. The licence page, whose text would be
# CPack's English placeholder: the program's terms grant nothing to agree
# to (packaging/copyright.in). And the Start-menu shortcut to the
# uninstaller, whose name is English on every Windows: the list of
# installed programs removes it.
foreach(part "@CPACK_NSIS_LICENSE_PAGE@"
    [[CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk" "$INSTDIR\@CPACK_NSIS_UNINSTALL_NAME@.exe"]])
  string(FIND "${script}" "${part}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "CPack's installer script in ${nsis_script} has no ${part}")
  endif()
  string(REPLACE "${part}" "" script "${script}")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/installer-script/NSIS.template.in "${script}")
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_BINARY_DIR}/installer-script)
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
