; What the installers of both builds add to CPack's installer script, which
; includes this before its own sections: one product, whichever installer
; ran before (this program's first installers too), one installer at work
; at a time, the 64-bit installer only on 64-bit Windows, and nothing
; half done: an install or an uninstall that cannot do all of its work
; stops before it changes anything, with its own exit status (the README's
; Windows section lists them). Defined
; before: BIAYA_FLAVOUR (win32 or win64), BIAYA_WIN32_SETUP (the 32-bit
; installer's file name) and BIAYA_REGISTRY_KEY (the name of the
; product's keys in the registry, the same for both).
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

; The messages, in the installer's language: Indonesian on an Indonesian
; Windows, English on any other, as its pages are. Each names what is
; wrong, then what to do; a path comes on a line of its own, after the
; words, so that it cannot break a sentence. The Indonesian names the
; buttons as Microsoft's Indonesian reference for message boxes does
; (Coba Lagi, Batal).
!define BIAYA_ENGLISH 1033
!define BIAYA_INDONESIAN 1057
LangString BiayaProgramInUse ${BIAYA_ENGLISH} "biaya-warnet is running. Close the biaya-warnet window, then choose Retry.$\r$\n$\r$\nThe program's file, in use:"
LangString BiayaProgramInUse ${BIAYA_INDONESIAN} "biaya-warnet sedang berjalan. Tutup jendela biaya-warnet, lalu pilih Coba Lagi.$\r$\n$\r$\nFile program yang sedang dipakai:"
LangString BiayaFileInUse ${BIAYA_ENGLISH} "BACA-SAYA.txt is open in another program, a text editor for instance. Close that program, then choose Retry.$\r$\n$\r$\nThe file in use:"
LangString BiayaFileInUse ${BIAYA_INDONESIAN} "BACA-SAYA.txt sedang dibuka di program lain, misalnya editor teks. Tutup program itu, lalu pilih Coba Lagi.$\r$\n$\r$\nFile yang sedang dipakai:"
LangString BiayaCancelChangesNothing ${BIAYA_ENGLISH} "Choose Cancel to stop without changing anything."
LangString BiayaCancelChangesNothing ${BIAYA_INDONESIAN} "Pilih Batal untuk berhenti tanpa mengubah apa pun."
LangString BiayaFolderRefused ${BIAYA_ENGLISH} "biaya-warnet cannot be installed in this folder, and nothing was installed:"
LangString BiayaFolderRefused ${BIAYA_INDONESIAN} "biaya-warnet tidak dapat diinstal di folder ini, dan tidak ada yang diinstal:"
LangString BiayaFolderWhy ${BIAYA_ENGLISH} "Its drive may not exist, a file may stand where one of its folders should be, or the folder may not be writable. Run the installer again and choose another folder."
LangString BiayaFolderWhy ${BIAYA_INDONESIAN} "Mungkin drive-nya tidak ada, ada file yang namanya sama dengan salah satu folder di jalur itu, atau folder itu tidak dapat ditulisi. Jalankan lagi program instalasi ini, lalu pilih folder lain."
LangString Biaya32BitWindows ${BIAYA_ENGLISH} "This installer is for 64-bit Windows only, and this Windows is 32-bit. Use the 32-bit installer instead:"
LangString Biaya32BitWindows ${BIAYA_INDONESIAN} "Program instalasi ini hanya untuk Windows 64-bit, sedangkan Windows ini 32-bit. Pakailah program instalasi 32-bit:"
LangString BiayaSecondInstaller ${BIAYA_ENGLISH} "Another biaya-warnet installer is running. Let it finish, then run this installer again. Nothing was installed."
LangString BiayaSecondInstaller ${BIAYA_INDONESIAN} "Program instalasi biaya-warnet yang lain sedang berjalan. Tunggu sampai selesai, lalu jalankan lagi program instalasi ini. Tidak ada yang diinstal."
; The first and the last page's words, in place of the packaging tool's,
; which speak of system files to update and reboots, and whose Indonesian
; calls a file "berkas" and misspells "diinstal". These two pages of the
; first Modern UI take a new line as \r\n, written out, not as the
; characters.
LangString BiayaWelcome ${BIAYA_ENGLISH} "Setup will install biaya-warnet on this computer.\r\n\r\nIf biaya-warnet is running, close its window first.\r\n\r\n$(^ClickNext)"
LangString BiayaWelcome ${BIAYA_INDONESIAN} "Program ini akan menginstal biaya-warnet di komputer ini.\r\n\r\nBila biaya-warnet sedang berjalan, tutup dulu jendelanya.\r\n\r\n$(^ClickNext)"
LangString BiayaFinished ${BIAYA_ENGLISH} "biaya-warnet has been installed on this computer.\r\n\r\nClick Finish to close Setup."
LangString BiayaFinished ${BIAYA_INDONESIAN} "biaya-warnet sudah diinstal di komputer ini.\r\n\r\nTekan tombol Selesai untuk menutup program instalasi."
!define MUI_WELCOMEPAGE_TEXT "$(BiayaWelcome)"
!define MUI_FINISHPAGE_TEXT "$(BiayaFinished)"
; The folder page's, whose Indonesian misspells "diinstal" too.
LangString BiayaFolderPage ${BIAYA_ENGLISH} "Setup will install biaya-warnet in the following folder. To install it in another folder, click Browse and choose that folder. $(^ClickNext)"
LangString BiayaFolderPage ${BIAYA_INDONESIAN} "biaya-warnet akan diinstal di folder berikut. Untuk menginstalnya di folder lain, tekan tombol Cari, lalu pilih folder itu. $(^ClickNext)"
LangString BiayaFolderBox ${BIAYA_ENGLISH} "Destination Folder"
LangString BiayaFolderBox ${BIAYA_INDONESIAN} "Folder instalasi"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(BiayaFolderPage)"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "$(BiayaFolderBox)"

; The entry in the list of installed programs: both installers are 32-bit
; programs, so both write it in the 32-bit view of the registry.
!define BIAYA_ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${BIAYA_REGISTRY_KEY}"

; The topmost folder the installs created on the way to the program's
; folder, kept in the entry while the program stays installed, so that the
; uninstall takes away every folder they made: an install over an earlier
; one inside the folders that one made keeps its record (see
; BiayaKeepEarlierCreated).
!define BIAYA_CREATED "CreatedFolder"
Var BiayaCreated

; Removes FOLDER and its parents up to TOP, each only while it is empty.
!macro BiayaRemoveEmptyFolders FOLDER TOP
  Push $R0
  StrCpy $R0 "${FOLDER}"
  ${Do}
    ClearErrors
    RMDir $R0
    ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
    ${IfThen} $R0 == "${TOP}" ${|} ${ExitDo} ${|}
    ${GetParent} $R0 $R0
  ${LoopUntil} $R0 == ""
  Pop $R0
!macroend

; The files the install puts in its folder beside the uninstaller, as
; cmake/packaging-windows.cmake installs them: MACRO for each, in FOLDER,
; with the language string that says what holds the file when it is in use
; (the program itself never opens its text).
!macro BiayaEachFile MACRO FOLDER
  !insertmacro ${MACRO} "${FOLDER}\biaya-warnet.exe" BiayaProgramInUse
  !insertmacro ${MACRO} "${FOLDER}\BACA-SAYA.txt" BiayaFileInUse
!macroend

; Stops the run while FILE is there and cannot be opened for writing, as a
; running program's file cannot (nor can it be deleted): unless silent, it
; asks, in the words of the language string IN_USE, for the program
; holding it to be closed and tries again (Retry); Cancel, or a silent run,
; ends it with status 3, before anything has changed.
!macro BiayaUntilFree FILE IN_USE
  ${Do}
    ClearErrors
    ${IfNot} ${FileExists} "${FILE}"
      ${ExitDo}
    ${EndIf}
    FileOpen $R9 "${FILE}" a
    ${IfNot} ${Errors}
      FileClose $R9
      ${ExitDo}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${IN_USE})$\r$\n${FILE}$\r$\n$\r$\n$(BiayaCancelChangesNothing)" /SD IDCANCEL IDRETRY`
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${Loop}
!macroend

; Refuses the folder FOLDER with status 4, before anything has changed.
!macro BiayaRefuseFolder FOLDER
  MessageBox MB_OK|MB_ICONSTOP "$(BiayaFolderRefused)$\r$\n${FOLDER}$\r$\n$\r$\n$(BiayaFolderWhy)" /SD IDOK
  SetErrorLevel 4
  Quit
!macroend

; The folder given with /D= ($R1; empty without one): NSIS takes it off its
; own copy of the command line, and puts the default folder in its place
; when the folder's drive is missing or a file stands on its path, so it is
; read from the command line Windows keeps (BiayaFolderUsed spells it).
!macro BiayaFolderAsked
  System::Call 'kernel32::GetCommandLine() t .R0'
  StrCpy $R1 ""
  StrLen $R3 $R0
  StrCpy $R2 0
  ${DoWhile} $R2 < $R3
    StrCpy $R4 $R0 4 $R2
    ${If} $R4 S== " /D="
      IntOp $R2 $R2 + 4
      StrCpy $R1 $R0 "" $R2
      ${ExitDo}
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
!macroend

; The folder /D= asked for, in $R1, as Windows spells it: GetFullPathName
; turns forward slashes into backslashes and doubled ones into one (NSIS
; takes the trailing one off as the folder becomes $INSTDIR). A folder
; named without its drive (or a server's share) names no one folder, and
; a drive's own root would be no folder at all to NSIS ("C:"): both are
; refused with status 4.
!macro BiayaFolderUsed
  StrCpy $R2 $R1 2 1
  StrCpy $R3 $R1 2
  ${If} $R2 != ":\"
  ${AndIf} $R2 != ":/"
  ${AndIf} $R3 != "\\"
  ${AndIf} $R3 != "//"
    !insertmacro BiayaRefuseFolder $R1
  ${EndIf}
  StrCpy $R3 $R1
  System::Call 'kernel32::GetFullPathName(t R3, i ${NSIS_MAX_STRLEN}, t .R1, p 0) i .R2'
  StrLen $R2 $R1
  ${If} $R2 <= 3
    !insertmacro BiayaRefuseFolder $R3
  ${EndIf}
!macroend

; One installer at work at a time: one that comes to its install while
; another one, of either build, is at its own refuses with status 5,
; before it changes anything. The mutex goes with the installer's process,
; however that ends; the uninstaller, which an installer runs, takes none.
!define BIAYA_INSTALLER_MUTEX "Global\${BIAYA_REGISTRY_KEY}-installer"
!macro BiayaOnlyInstaller
  System::Call 'kernel32::CreateMutex(p 0, i 0, t "${BIAYA_INSTALLER_MUTEX}") p .R0 ?e'
  Pop $R1
  ${If} $R1 = 183 ; ERROR_ALREADY_EXISTS
    MessageBox MB_OK|MB_ICONSTOP "$(BiayaSecondInstaller)" /SD IDOK
    SetErrorLevel 5
    Quit
  ${EndIf}
!macroend

; The folder of the earlier install, in $0 (empty without one): its
; entry's InstallLocation or, in an entry written before the installers
; wrote that, the folder of its UninstallString ("FOLDER\uninstall.exe",
; quoted); every installer of this program wrote that.
!macro BiayaEarlierFolder
  ReadRegStr $0 SHCTX "${BIAYA_ENTRY}" "InstallLocation"
  ${If} $0 == ""
    ReadRegStr $0 SHCTX "${BIAYA_ENTRY}" "UninstallString"
    StrCpy $R0 $0 1
    ${IfThen} $R0 == '"' ${|} StrCpy $0 $0 "" 1 ${|}
    StrCpy $R0 $0 1 -1
    ${IfThen} $R0 == '"' ${|} StrCpy $0 $0 -1 ${|}
    StrCpy $R0 $0 "" -14
    ${If} $R0 == "\uninstall.exe"
      StrCpy $0 $0 -14
    ${Else}
      StrCpy $0 ""
    ${EndIf}
  ${EndIf}
!macroend

; After the earlier install in $0 has gone, whose installs made the
; folders from $1 down: when this install's folder is $1 or inside it, the
; folders from $1 down are the installs' still (this one made them anew,
; or found them left by the earlier one), and $1 stays the record.
!macro BiayaKeepEarlierCreated
  StrLen $R0 "$1\"
  StrCpy $R1 $INSTDIR $R0
  StrLen $R2 $1
  StrLen $R3 $BiayaCreated
  ${If} $INSTDIR == $1
  ${OrIf} $R1 == "$1\"
    ${IfThen} $R2 < $R3 ${|} StrCpy $BiayaCreated $1 ${|}
  ${EndIf}
!macroend

Section "-Before the install"
!if ${BIAYA_FLAVOUR} == win64
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "$(Biaya32BitWindows)$\r$\n${BIAYA_WIN32_SETUP}" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!endif
  !insertmacro BiayaOnlyInstaller
  ; Silently, the folder asked for or none; with its pages shown, the folder
  ; page shows the folder, and whichever the operator takes is checked below.
  ${If} ${Silent}
    !insertmacro BiayaFolderAsked
    ${If} $R1 != ""
      !insertmacro BiayaFolderUsed
      StrCpy $INSTDIR $R1
    ${EndIf}
  ${EndIf}
  !insertmacro BiayaEarlierFolder
  ReadRegStr $1 SHCTX "${BIAYA_ENTRY}" "${BIAYA_CREATED}"
  ${IfThen} $1 == "" ${|} StrCpy $1 $0 ${|}
  ${If} $0 != ""
    !insertmacro BiayaEachFile BiayaUntilFree $0
  ${EndIf}
  !insertmacro BiayaEachFile BiayaUntilFree $INSTDIR
  ; The folders this install makes, from the topmost one down, made and
  ; written to before the earlier install goes.
  StrCpy $2 $INSTDIR
  StrCpy $BiayaCreated $INSTDIR
  ${DoUntil} ${FileExists} "$2\*.*"
    StrCpy $BiayaCreated $2
    ${GetParent} $2 $2
  ${LoopUntil} $2 == ""
  ClearErrors
  CreateDirectory $INSTDIR
  FileOpen $R9 "$INSTDIR\biaya-warnet.tmp" w
  ${If} ${Errors}
    !insertmacro BiayaRefuseFolder $INSTDIR
  ${EndIf}
  FileClose $R9
  Delete "$INSTDIR\biaya-warnet.tmp"
  ; Whatever either installer put in before, wherever it is, goes first:
  ; its own uninstaller, kept in its folder (_?=) so the wait is for the
  ; uninstall itself, which then cannot take away the uninstaller and the
  ; folders it is in: those go here.
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    !insertmacro BiayaRemoveEmptyFolders $0 $1
    !insertmacro BiayaKeepEarlierCreated
  ${EndIf}
  ; Beside what CPack's install writes in the entry.
  WriteRegStr SHCTX "${BIAYA_ENTRY}" "InstallLocation" $INSTDIR
  WriteRegStr SHCTX "${BIAYA_ENTRY}" "${BIAYA_CREATED}" $BiayaCreated
SectionEnd

; Before the uninstall changes anything: its files free, and which folders
; the install made, read before the entry goes.
!macro BiayaBeforeUninstall
  !insertmacro BiayaEachFile BiayaUntilFree $INSTDIR
  ReadRegStr $BiayaCreated SHCTX "${BIAYA_ENTRY}" "${BIAYA_CREATED}"
!macroend

Function un.onUninstSuccess
  ${If} $BiayaCreated != ""
  ${AndIf} $BiayaCreated != $INSTDIR
    ${GetParent} $INSTDIR $0
    !insertmacro BiayaRemoveEmptyFolders $0 $BiayaCreated
  ${EndIf}
FunctionEnd
