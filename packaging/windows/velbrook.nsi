; The Windows installer of Velbrook: the program, its guide, its licence and
; its source, a Start-menu entry and an uninstaller.
; makensis -DSTAGE=<folder with the files> -DVERSION=<x.y.z> -DICON=<velbrook.ico> -DSIZE_KB=<installed size>
;          -DOUTFILE=<installer> velbrook.nsi
Unicode true
; A 64-bit installer for the 64-bit program; it runs where wine32 is absent, too.
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velbrook"
; For all users under Program Files, or for the current user alone, without
; administrator rights, under %LOCALAPPDATA%\Programs (/AllUsers or /CurrentUser
; on the command line). The uninstaller finds the mode from where the entry is.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Velbrook"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include "MultiUser.nsh"
!include "MUI2.nsh"

Name "Velbrook"
OutFile "${OUTFILE}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The GPL is shown for information: using the program asks for no acceptance.
!define MUI_LICENSEPAGE_TEXT_TOP "Velbrook is free software under the GNU General Public License:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept this licence to use Velbrook; it tells what you may do when you share it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\velbrook.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Velbrook"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Properties > Details of setup.exe.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Velbrook"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Velbrook installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "The Velbrook developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Free software under the GNU GPL, version 3 or later"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Velbrook"
  SetOutPath "$INSTDIR"
  File "${STAGE}\velbrook.exe"
  File "${STAGE}\velbrook-cli.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\SOURCE.txt"
  SetOutPath "$INSTDIR\guide"
  File /r "${STAGE}\guide\*.*"
  SetOutPath "$INSTDIR\source"
  File "${STAGE}\source\*.*"
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\Velbrook"
  CreateShortcut "$SMPROGRAMS\Velbrook\Velbrook.lnk" "$INSTDIR\velbrook.exe"
  CreateShortcut "$SMPROGRAMS\Velbrook\Velbrook user guide.lnk" "$INSTDIR\guide\index.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Velbrook"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Velbrook developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velbrook.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The guide installed with the program is what Velbrook has to say about itself.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "$INSTDIR\guide\index.html"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, and nothing of the user's: the
; settings under HKCU and the copied music stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\Velbrook\Velbrook.lnk"
  Delete "$SMPROGRAMS\Velbrook\Velbrook user guide.lnk"
  RMDir "$SMPROGRAMS\Velbrook"
  Delete "$INSTDIR\velbrook.exe"
  Delete "$INSTDIR\velbrook-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\SOURCE.txt"
  RMDir /r "$INSTDIR\guide"
  RMDir /r "$INSTDIR\source"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The shortcuts the program's Tool menu made, in the uninstalling user's folders.
  SetShellVarContext current
  Delete "$DESKTOP\Velbrook.lnk"
  Delete "$SMPROGRAMS\Velbrook.lnk"
SectionEnd
