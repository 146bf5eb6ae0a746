; What the installers of both builds add to CPack's installer script, which
; includes this before its own sections: one product, whichever installer
; ran before, and the 64-bit installer only on 64-bit Windows. Defined
; before: BIAYA_FLAVOUR (win32 or win64), BIAYA_WIN32_SETUP (the 32-bit
; installer's file name) and BIAYA_REGISTRY_KEY (the name of the
; product's keys in the registry, the same for both).
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

; The entry in the list of installed programs: both installers are 32-bit
; programs, so both write it in the 32-bit view of the registry.
!define BIAYA_ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${BIAYA_REGISTRY_KEY}"

; The topmost folder the install created on the way to its folder, kept
; in the entry, so that the uninstall takes away every folder it made.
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

Section "-Before the install"
!if ${BIAYA_FLAVOUR} == win64
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "This installer is for 64-bit Windows, and this Windows is 32-bit: take ${BIAYA_WIN32_SETUP} instead.$\r$\n$\r$\nPenginstal ini untuk Windows 64-bit, dan Windows ini 32-bit: pakailah ${BIAYA_WIN32_SETUP}." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!endif
  ; Whatever either installer put in before, wherever it is, goes first:
  ; its own uninstaller, kept in its folder (_?=) so the wait is for the
  ; uninstall itself, which then cannot take away the uninstaller and the
  ; folders it is in: those go here.
  ReadRegStr $0 SHCTX "${BIAYA_ENTRY}" "InstallLocation"
  ReadRegStr $1 SHCTX "${BIAYA_ENTRY}" "${BIAYA_CREATED}"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    ${If} $1 == ""
      StrCpy $1 $0
    ${EndIf}
    !insertmacro BiayaRemoveEmptyFolders $0 $1
  ${EndIf}
  ; The folders this install makes, from the topmost one down.
  StrCpy $0 $INSTDIR
  StrCpy $BiayaCreated $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $BiayaCreated $0
    ${GetParent} $0 $0
  ${LoopUntil} $0 == ""
  ; Beside what CPack's install writes in the entry.
  WriteRegStr SHCTX "${BIAYA_ENTRY}" "InstallLocation" $INSTDIR
  WriteRegStr SHCTX "${BIAYA_ENTRY}" "${BIAYA_CREATED}" $BiayaCreated
SectionEnd

; Read before the uninstall takes the entry away.
!macro BiayaReadCreated
  ReadRegStr $BiayaCreated SHCTX "${BIAYA_ENTRY}" "${BIAYA_CREATED}"
!macroend

Function un.onUninstSuccess
  ${If} $BiayaCreated != ""
  ${AndIf} $BiayaCreated != $INSTDIR
    ${GetParent} $INSTDIR $0
    !insertmacro BiayaRemoveEmptyFolders $0 $BiayaCreated
  ${EndIf}
FunctionEnd
