; The Windows installer, made on Debian with makensis (cmake/windows_installer.cmake
; passes VERSION, EXE, OUTFILE and, once the screensaver is built, SCR).
; It installs particles.exe in Program Files, copies particles.scr into the
; system folder, where the Screen Saver Settings list looks, and adds a
; Start-menu entry and an uninstaller that removes all of it. /S installs
; (and uninstalls) silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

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
  CreateDirectory "$SMPROGRAMS\Particles"
  CreateShortcut "$SMPROGRAMS\Particles\Particles.lnk" "$INSTDIR\particles.exe" \
    "--display window --fps 60" "$INSTDIR\particles.exe" 0 SW_SHOWNORMAL "" \
    "Snow, fireworks, fountains and a swirl"
  CreateShortcut "$SMPROGRAMS\Particles\Uninstall Particles.lnk" "$INSTDIR\uninstall.exe"
  ; Apps & features lists it, with its uninstaller.
  WriteRegStr HKLM "${KEY}" "DisplayName" "Particles"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\particles.exe"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SYSDIR\particles.scr"
  Delete "$SMPROGRAMS\Particles\Particles.lnk"
  Delete "$SMPROGRAMS\Particles\Uninstall Particles.lnk"
  RMDir "$SMPROGRAMS\Particles"
  Delete "$INSTDIR\particles.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
  ; The screensaver's settings, of the user who uninstalls.
  DeleteRegKey HKCU "Software\Particles"
SectionEnd
