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
; cmake/packaging-windows.cmake installs them: MACRO for each, in FOLDER.
!macro BiayaEachFile MACRO FOLDER
  !insertmacro ${MACRO} "${FOLDER}\biaya-warnet.exe"
  !insertmacro ${MACRO} "${FOLDER}\BACA-SAYA.txt"
!macroend

; Stops the run while FILE is there and cannot be opened for writing, as a
; running program's file cannot (nor can it be deleted): unless silent, it
; asks for the program to be closed and tries again (Retry); Cancel, or a
; silent run, ends it with status 3, before anything has changed.
!macro BiayaUntilFree FILE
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
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${FILE} is in use: close biaya-warnet (press a key at its bill, or close its window), then choose Retry. Cancel leaves everything as it is.$\r$\n$\r$\n${FILE} sedang dipakai: tutuplah biaya-warnet (tekan satu tombol di tagihannya, atau tutup jendelanya), lalu pilih Retry (Coba Lagi). Cancel (Batal) membiarkan semuanya seperti semula." /SD IDCANCEL IDRETRY`
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${Loop}
!macroend

; Refuses the folder FOLDER with status 4, before anything has changed.
!macro BiayaRefuseFolder FOLDER
  MessageBox MB_OK|MB_ICONSTOP "The folder ${FOLDER} cannot be used: nothing was installed.$\r$\n$\r$\nFolder ${FOLDER} tidak bisa dipakai: tidak ada yang dipasang." /SD IDOK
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
!define BIAYA_SECOND_INSTALLER_MESSAGE "Another installer of biaya-warnet is running: let it finish, then start this one again. Nothing was installed.$\r$\n$\r$\nPenginstal biaya-warnet yang lain sedang berjalan: tunggulah sampai selesai, lalu jalankan penginstal ini lagi. Tidak ada yang dipasang."
!macro BiayaOnlyInstaller
  System::Call 'kernel32::CreateMutex(p 0, i 0, t "${BIAYA_INSTALLER_MUTEX}") p .R0 ?e'
  Pop $R1
  ${If} $R1 = 183 ; ERROR_ALREADY_EXISTS
    MessageBox MB_OK|MB_ICONSTOP "${BIAYA_SECOND_INSTALLER_MESSAGE}" /SD IDOK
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
    MessageBox MB_OK|MB_ICONSTOP "This installer is for 64-bit Windows, and this Windows is 32-bit: take ${BIAYA_WIN32_SETUP} instead.$\r$\n$\r$\nPenginstal ini untuk Windows 64-bit, dan Windows ini 32-bit: pakailah ${BIAYA_WIN32_SETUP}." /SD IDOK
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
