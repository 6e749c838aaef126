; The Windows installer, made on Debian with makensis (cmake/windows_installer.cmake
; passes VERSION, PUBLISHER, COPYRIGHT, ICON, EXE, OUTFILE and, once the
; screensaver is built, SCR).
; It installs particles.exe in Program Files, copies particles.scr into the
; system folder, where the Screen Saver Settings list looks, and adds a
; Start-menu entry, the program's help as a text file, and an uninstaller
; that removes all of it. /S installs (and uninstalls) silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
ManifestLongPathAware true
Icon "${ICON}"
UninstallIcon "${ICON}"

!include FileFunc.nsh
!include LogicLib.nsh

; What Properties shows under Details.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Particles"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Particles ${VERSION} installer"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=0 "OriginalFilename" "particles-${VERSION}-win64.exe"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Particles"

Name "Particles ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Particles"
BrandingText "Particles ${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Particles"
  SetOutPath "$INSTDIR"
  File "/oname=particles.exe" "${EXE}"
!ifdef SCR
  ; The 64-bit installer sees the real system folder, not SysWOW64.
  SetOutPath "$SYSDIR"
  File "/oname=particles.scr" "${SCR}"
!endif
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The help is what this very program's --help says, in a file: Windows
  ; has no manual pages. Through cmd, whose > writes the file; hidden.
  nsExec::Exec '"$SYSDIR\cmd.exe" /c ""$INSTDIR\particles.exe" --help > "$INSTDIR\help.txt""'
  Pop $0
  CreateDirectory "$SMPROGRAMS\Particles"
  CreateShortcut "$SMPROGRAMS\Particles\Particles.lnk" "$INSTDIR\particles.exe" \
    "--display window --fps 60" "$INSTDIR\particles.exe" 0 SW_SHOWNORMAL "" \
    "Snow, fireworks, fountains and a swirl"
  CreateShortcut "$SMPROGRAMS\Particles\Particles help.lnk" "$INSTDIR\help.txt"
  CreateShortcut "$SMPROGRAMS\Particles\Uninstall Particles.lnk" "$INSTDIR\uninstall.exe"
  ; Apps & features lists it, with its uninstaller.
  WriteRegStr HKLM "${KEY}" "DisplayName" "Particles"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\particles.exe"
  WriteRegStr HKLM "${KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${KEY}" "HelpLink" "$INSTDIR\help.txt"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
  ; In KB, as Installed apps shows it: the folder and the screensaver.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
!ifdef SCR
  ${GetSize} "$SYSDIR" "/M=particles.scr /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
!endif
  WriteRegDWORD HKLM "${KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; The user's screensaver, where it is this one, goes back to none, as
  ; Windows' own settings set it, rather than naming a file that is gone.
  ; Windows may keep the name in its short form.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "$SYSDIR\particles.scr"
  ${If} $0 == "$SYSDIR\particles.scr"
  ${OrIf} $0 == $1
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${EndIf}
  Delete "$SYSDIR\particles.scr"
  Delete "$SMPROGRAMS\Particles\Particles.lnk"
  Delete "$SMPROGRAMS\Particles\Particles help.lnk"
  Delete "$SMPROGRAMS\Particles\Uninstall Particles.lnk"
  RMDir "$SMPROGRAMS\Particles"
  Delete "$INSTDIR\particles.exe"
  Delete "$INSTDIR\help.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
  ; The screensaver's settings, of the user who uninstalls.
  DeleteRegKey HKCU "Software\Particles"
SectionEnd
