; Pelnor's Windows installer. The build writes the facts that it installs
; (name, version, publisher, the program, its icon and the licence) into the
; header that DEFINES names, and runs
;   makensis -INPUTCHARSET UTF8 -DDEFINES=... pelnor.nsi
;
; Per user by default, into the user's own programs folder, without
; administrator rights and without a UAC prompt. Started elevated with
; /AllUsers it installs for every user into Program Files; /S installs and
; uninstalls silently. (A page to choose the mode would need the "highest"
; execution level, which prompts every administrator and, after an elevation
; with another account's password, installs "per user" for that account.)
; It writes the files below, one Start-menu shortcut and the uninstall entry,
; and the uninstaller removes exactly those.

Unicode true
Target amd64-unicode
!include "${DEFINES}"

!define UninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\${Name}"

!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${Name}"
!define MULTIUSER_USE_PROGRAMFILES64
; An install over an earlier one goes where that one went; the uninstall
; command names the mode.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UninstallKey}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME InstallLocation
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh

Name "${Name}"
OutFile "${OutFile}"
SetCompressor /SOLID lzma
; No file times in the installer: its bytes depend on the sources alone.
SetDateSave off
ManifestDPIAware true
BrandingText "${Name} ${Version}"

!define MUI_ICON "${Icon}"
!define MUI_UNICON "${Icon}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FinishBitmap}"

; MUI gives every page the subcaption " ", which would end the window's
; title with a blank: each page sets the title alone.
!macro TitleOnShow
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW Title
!macroend
!macro UnTitleOnShow
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW un.Title
!macroend

; The MIT licence asks for no acceptance: the page only shows it.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(^ClickNext)"
!insertmacro TitleOnShow
!insertmacro MUI_PAGE_LICENSE "${License}"
!insertmacro TitleOnShow
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro TitleOnShow
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelnor.exe"
!insertmacro TitleOnShow
!insertmacro MUI_PAGE_FINISH
!insertmacro UnTitleOnShow
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro UnTitleOnShow
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the default where Windows speaks neither.
!insertmacro MUI_LANGUAGE SimpChinese
!insertmacro MUI_LANGUAGE English

VIProductVersion "${Version}.${BuildNumber}"
VIFileVersion "${Version}.${BuildNumber}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${Name}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${Version}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${Version}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${Name} ${Version} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${Publisher}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "${Copyright}"

Function Title
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^SetupCaption)"
FunctionEnd

Function un.Title
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^UninstallCaption)"
FunctionEnd

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=pelnor.exe" "${Program}"
  File "/oname=LICENSE.txt" "${License}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the Start menu, the program's folder is the working folder.
  CreateShortcut "$SMPROGRAMS\${Name}.lnk" "$INSTDIR\pelnor.exe" "" \
    "$INSTDIR\pelnor.exe" 0 SW_SHOWNORMAL "" "${Description}"

  ; SHCTX is HKCU or HKLM, as MultiUser set the shell context.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UninstallKey}" DisplayName "${Name}"
  WriteRegStr SHCTX "${UninstallKey}" DisplayVersion "${Version}"
  WriteRegStr SHCTX "${UninstallKey}" Publisher "${Publisher}"
  WriteRegStr SHCTX "${UninstallKey}" DisplayIcon "$INSTDIR\pelnor.exe,0"
  WriteRegStr SHCTX "${UninstallKey}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UninstallKey}" UninstallString \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UninstallKey}" QuietUninstallString \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UninstallKey}" EstimatedSize $0
  WriteRegDWORD SHCTX "${UninstallKey}" NoModify 1
  WriteRegDWORD SHCTX "${UninstallKey}" NoRepair 1
SectionEnd

Section Uninstall
  Delete "$INSTDIR\pelnor.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files that the user put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${Name}.lnk"
  DeleteRegKey SHCTX "${UninstallKey}"
  ; A per-user install may have been the first to make the user's programs
  ; folder and uninstall key; they go when nothing else is left in them.
  ${If} $MultiUser.InstallMode == CurrentUser
    ; FOLDERID_UserProgramFiles, where MultiUser puts a per-user install
    GetKnownFolderPath $0 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
    ${If} $0 == ""
      StrCpy $0 "$LOCALAPPDATA\Programs"
    ${EndIf}
    ${If} "$0\${Name}" == "$INSTDIR"
      RMDir "$0"
    ${EndIf}
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  ${EndIf}
SectionEnd
