; Per-user installer of the Tarnwick launcher.
; scripts/package builds it with the version, bundle id and WebView2 page of CMakeLists.txt:
;   makensis -DVERSION=<version> -DAPP_USER_MODEL_ID=<bundle id> -DWEBVIEW2_DOWNLOAD=<url> -DEXE=path\to\Tarnwick.exe -DICON=tarnwick.ico -DWIZARD_BITMAP=wizard.bmp [-DWEBVIEW2_LOADER=path\to\WebView2Loader.dll] -DOUTFILE=out.exe tarnwick.nsi
; (the icon comes from scripts/make-icons, the welcome and finish pages' 164x314 art from scripts/package)
; The pages speak French, or English when Windows' display language is English (any English).
; Quiet update:  Tarnwick-setup.exe /S /WAITPID=<pid> /RELAUNCH
;   waits for the running launcher to end, replaces it, then starts the new version; on any
;   failure the previous version is put back and started again.

Unicode True
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is required"
!endif
!ifndef EXE
  !error "EXE (the launcher executable to package) is required"
!endif
!ifndef ICON
  !error "ICON (the launcher's .ico, from scripts/make-icons) is required"
!endif
!ifndef WIZARD_BITMAP
  !error "WIZARD_BITMAP (the welcome and finish pages' 164x314 BMP, made by scripts/package) is required"
!endif
!ifndef APP_USER_MODEL_ID
  !error "APP_USER_MODEL_ID (the bundle id, TARNWICK_APP_ID in CMakeLists.txt) is required"
!endif
!ifndef WEBVIEW2_DOWNLOAD
  !error "WEBVIEW2_DOWNLOAD (TARNWICK_WEBVIEW2_DOWNLOAD_PAGE in CMakeLists.txt) is required"
!endif
!ifndef OUTFILE
  !define OUTFILE "Tarnwick-${VERSION}-setup.exe"
!endif

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "MUI2.nsh"

!define PRODUCT "Tarnwick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; APP_USER_MODEL_ID: the taskbar groups the window (which sets the same id at start) with the
; Start-menu shortcut.

; The installer's own icon and version information.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "CompanyName" "Ostrelyn"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Ostrelyn"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; Where the player installed last time (the uninstall entry records it): a later installer, the
; quiet update's included, reinstalls there instead of making a second copy in the default folder.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"

; The quiet update (/S) shows none of these pages.
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Ticked as it comes: a player who has just installed the launcher wants to play.
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(LaunchLauncher)"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(SettingsChoice)"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

; Both the installer and the uninstaller take the first language whose Windows language matches
; the display language's (English of any country), else the first one given: French.
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "English"
LangString LaunchLauncher ${LANG_FRENCH} "Lancer ${PRODUCT}"
LangString LaunchLauncher ${LANG_ENGLISH} "Launch ${PRODUCT}"
LangString SettingsChoice ${LANG_FRENCH} "Cochez « Mes réglages » pour effacer aussi la session et le dossier du jeu."
LangString SettingsChoice ${LANG_ENGLISH} "Tick “My settings” to erase the session and game folder too."
LangString SettingsSection ${LANG_FRENCH} "Mes réglages"
LangString SettingsSection ${LANG_ENGLISH} "My settings"

; Blocks until the process with the given id has ended, for at most 30 s.
Function WaitForLauncherExit
  Pop $0
  ${If} $0 != ""
    ; SYNCHRONIZE access is enough to wait on a process handle.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r0) p .r1'
    ${If} $1 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r1, i 30000) i .r2'
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
  ${EndIf}
FunctionEnd

; Makes the Start-menu shortcut carry the application user-model id: the shell link's
; property store, through COM (NSIS has no command for it). $0 = shortcut path.
!define CLSID_ShellLink "{00021401-0000-0000-C000-000000000046}"
!define IID_IShellLinkW "{000214F9-0000-0000-C000-000000000046}"
!define IID_IPersistFile "{0000010B-0000-0000-C000-000000000046}"
!define IID_IPropertyStore "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}"
!define PKEY_AppUserModel_ID "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}"
Function SetShortcutAppUserModelId
  System::Call 'ole32::CoCreateInstance(g "${CLSID_ShellLink}", p 0, i 1, g "${IID_IShellLinkW}", *p .r1) i .r9'
  ${If} $9 = 0
    System::Call '$1->0(g "${IID_IPersistFile}", *p .r2) i .r9'
    ${If} $9 = 0
      ; IPersistFile::Load(path, STGM_READWRITE)
      System::Call '$2->5(w r0, i 2) i .r9'
      System::Call '$1->0(g "${IID_IPropertyStore}", *p .r3) i .r9'
      ${If} $9 = 0
        ; PROPERTYKEY {fmtid, pid 5}; PROPVARIANT {VT_LPWSTR, the id}
        System::Call '*(&g16 "${PKEY_AppUserModel_ID}", i 5) p .r4'
        System::Call '*(&i2 31, &i2 0, &i2 0, &i2 0, w "${APP_USER_MODEL_ID}", &i8 0) p .r5'
        System::Call '$3->6(p r4, p r5) i .r9'   ; SetValue
        System::Call '$3->7() i .r9'             ; Commit
        System::Call '$2->6(p 0, i 1) i .r9'     ; IPersistFile::Save(NULL, TRUE)
        System::Free $4
        System::Free $5
        System::Call '$3->2()'
      ${EndIf}
      System::Call '$2->2()'
    ${EndIf}
    System::Call '$1->2()'
  ${EndIf}
FunctionEnd

; The WebView2 runtime draws the launcher's window; Windows 11 has it, Windows 10 may not.
; Its EdgeUpdate client key holds the installed version in "pv": per machine (the native and the
; WOW6432Node views) or per user. An empty version or 0.0.0.0 is what an uninstall leaves.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

!macro ReadWebView2Version ROOT KEY
  ${If} $0 == ""
    ReadRegStr $0 ${ROOT} "${KEY}\${WEBVIEW2_CLIENT}" "pv"
    ${If} $0 == "0.0.0.0"
      StrCpy $0 ""
    ${EndIf}
  ${EndIf}
!macroend

; Tells the user when the runtime is missing and offers its download page. The quiet update
; (/S) takes the default answer, No, without asking: the launcher itself says what is missing.
Function CheckWebView2Runtime
  SetRegView 64
  StrCpy $0 ""
  !insertmacro ReadWebView2Version HKLM "SOFTWARE\WOW6432Node"
  !insertmacro ReadWebView2Version HKLM "SOFTWARE"
  !insertmacro ReadWebView2Version HKCU "Software"
  ${If} $0 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "Tarnwick a besoin du runtime Microsoft Edge WebView2, qui affiche sa fenêtre, et il n'est pas installé sur cet ordinateur. Ouvrir sa page de téléchargement ?$\n$\nTarnwick needs the Microsoft Edge WebView2 Runtime, which draws its window, and it is not installed on this computer. Open its download page?" /SD IDNO IDNO done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    done:
  ${EndIf}
FunctionEnd

;----------------------------------------------------------------------------------------------
; Keeping the previous version. An update must never leave the player without a launcher: the
; new files are written beside the ones in place (".new"), and only once every one of them is
; whole do the two change places, the old ones kept as ".previous". Any failure before the new
; version has started (a full disk, a locked file, a new executable that cannot be started)
; puts the previous files back and, for the quiet update, starts the previous version again.
; The previous files go once the new version has started.
!macro ExtractBeside NAME SOURCE
  Delete "$INSTDIR\${NAME}.new"
  ClearErrors
  File "/oname=${NAME}.new" "${SOURCE}"
  ${If} ${Errors}
    Call RestorePreviousVersion
    Abort "${NAME} could not be written"
  ${EndIf}
!macroend

!macro SwapIn NAME
  Delete "$INSTDIR\${NAME}.previous"
  ClearErrors
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${NAME}" "$INSTDIR\${NAME}.previous"
  ${EndIf}
  Rename "$INSTDIR\${NAME}.new" "$INSTDIR\${NAME}"
  ${If} ${Errors}
    Call RestorePreviousVersion
    Abort "${NAME} could not be put in place"
  ${EndIf}
!macroend

!macro PutBack NAME
  Delete "$INSTDIR\${NAME}.new"
  ${If} ${FileExists} "$INSTDIR\${NAME}.previous"
    Delete "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${NAME}.previous" "$INSTDIR\${NAME}"
  ${EndIf}
!macroend

!macro PutNewVersionInPlace
  StrCpy $R9 ""  ; set to "restored" once the previous version is back
  !insertmacro ExtractBeside "${PRODUCT}.exe" "${EXE}"
  ; The WebView2 loader the launcher loads from its own folder (builds with the WebView2 SDK).
!ifdef WEBVIEW2_LOADER
  !insertmacro ExtractBeside "WebView2Loader.dll" "${WEBVIEW2_LOADER}"
!endif
  !insertmacro SwapIn "${PRODUCT}.exe"
!ifdef WEBVIEW2_LOADER
  !insertmacro SwapIn "WebView2Loader.dll"
!endif
!macroend

; Puts the previous files back and, in the quiet update (/RELAUNCH), starts that version again.
Function RestorePreviousVersion
  ${If} $R9 == "restored"
    Return
  ${EndIf}
  StrCpy $R9 "restored"
  !insertmacro PutBack "${PRODUCT}.exe"
!ifdef WEBVIEW2_LOADER
  !insertmacro PutBack "WebView2Loader.dll"
!endif
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/RELAUNCH" $1
  ${IfNot} ${Errors}
  ${AndIf} ${FileExists} "$INSTDIR\${PRODUCT}.exe"
    Exec '"$INSTDIR\${PRODUCT}.exe"'
  ${EndIf}
FunctionEnd

; A failure the script did not catch (the data of a file could not be written) ends the install
; here: the previous version comes back.
Function .onInstFailed
  Call RestorePreviousVersion
FunctionEnd

; The new version's first start. It writes its health mark (started-<version> in the launcher's
; state folder) once its first screen is painted; one that ends before that is undone: the
; previous version comes back and is started, and the rollback record it reads keeps it from
; offering this version again. A launcher paints its first screen in a second or two; 30 s leaves
; room for a slow machine and a virus scan of the new executable. Still running at the bound
; without a mark, the new version stays: a computer without the WebView2 runtime gets the
; launcher's own notice window instead of its first screen, and undoing a good version there
; would withhold it for good.
!define UPDATE_STATE "$LOCALAPPDATA\${APP_USER_MODEL_ID}\update"
!define FIRST_START_MARK "${UPDATE_STATE}\started-${VERSION}"
!define FIRST_START_BOUND_MS 30000

Function StartNewVersion
  Delete "${FIRST_START_MARK}"
  ; STARTUPINFOW (104 bytes, its size first) and PROCESS_INFORMATION, for the process handle.
  System::Alloc 104
  Pop $1
  System::Call '*$1(i 104)'
  System::Alloc 24
  Pop $2
  System::Call 'kernel32::CreateProcessW(p 0, w `"$INSTDIR\${PRODUCT}.exe"`, p 0, p 0, i 0, i 0, p 0, w "$INSTDIR", p r1, p r2) i .r3'
  System::Free $1
  ${If} $3 = 0
    System::Free $2
    Call RestorePreviousVersion
    Abort "the new version could not be started"
  ${EndIf}
  System::Call '*$2(p .r4, p .r5)'
  System::Free $2
  System::Call 'kernel32::CloseHandle(p r5)'
  StrCpy $6 0
  ${Do}
    ${If} ${FileExists} "${FIRST_START_MARK}"
      ${ExitDo}
    ${EndIf}
    System::Call 'kernel32::WaitForSingleObject(p r4, i 250) i .r7'
    ${If} $7 = 0
    ${AndIfNot} ${FileExists} "${FIRST_START_MARK}"
      System::Call 'kernel32::CloseHandle(p r4)'
      CreateDirectory "${UPDATE_STATE}"
      FileOpen $8 "${UPDATE_STATE}\rolled-back.json" w
      FileWrite $8 '{"version":"${VERSION}","told":false}'
      FileClose $8
      Call RestorePreviousVersion
      Abort "the new version ended before its first screen"
    ${EndIf}
    IntOp $6 $6 + 250
  ${LoopUntil} $6 >= ${FIRST_START_BOUND_MS}
  System::Call 'kernel32::CloseHandle(p r4)'
FunctionEnd

Function ForgetPreviousVersion
  Delete /REBOOTOK "$INSTDIR\${PRODUCT}.exe.previous"
!ifdef WEBVIEW2_LOADER
  Delete /REBOOTOK "$INSTDIR\WebView2Loader.dll.previous"
!endif
FunctionEnd
;----------------------------------------------------------------------------------------------

!macro RegisterScheme SCHEME
  WriteRegStr HKCU "Software\Classes\${SCHEME}" "" "URL:${PRODUCT}"
  WriteRegStr HKCU "Software\Classes\${SCHEME}" "URL Protocol" ""
  WriteRegStr HKCU "Software\Classes\${SCHEME}\DefaultIcon" "" '"$INSTDIR\${PRODUCT}.exe",0'
  WriteRegStr HKCU "Software\Classes\${SCHEME}\shell\open\command" "" '"$INSTDIR\${PRODUCT}.exe" "%1"'
!macroend

Section "Install"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/WAITPID=" $R1
  ${IfNot} ${Errors}
    Push $R1
    Call WaitForLauncherExit
  ${EndIf}

  SetOutPath "$INSTDIR"
  !insertmacro PutNewVersionInPlace
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !insertmacro RegisterScheme "tarnwick-rp"
  !insertmacro RegisterScheme "tarnwick"

  ; The Start-menu shortcut, where the launcher looks for it at start ($APPDATA\...\Programs).
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0
  StrCpy $0 "$SMPROGRAMS\${PRODUCT}.lnk"
  Call SetShortcutAppUserModelId

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Ostrelyn"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${PRODUCT}.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $3 $4 $5
  IntFmt $3 "0x%08X" $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckWebView2Runtime

  ClearErrors
  ${GetOptions} $R0 "/RELAUNCH" $R2
  ${IfNot} ${Errors}
    Call StartNewVersion
  ${EndIf}
  Call ForgetPreviousVersion
SectionEnd

Section "-un.Program"
  Delete "$INSTDIR\${PRODUCT}.exe"
  Delete "$INSTDIR\${PRODUCT}.exe.old"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2Loader.dll.old"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The Start-menu entry (made above, or by the launcher when it finds none) goes with the program.
  Delete "$APPDATA\Microsoft\Windows\Start Menu\Programs\${PRODUCT}.lnk"
  DeleteRegKey HKCU "Software\Classes\tarnwick-rp"
  DeleteRegKey HKCU "Software\Classes\tarnwick"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The web view's cache and storage are the program's, made by the runtime at the first start.
  RMDir /r "$LOCALAPPDATA\${APP_USER_MODEL_ID}\WebView2"
  RMDir "$LOCALAPPDATA\${APP_USER_MODEL_ID}"
SectionEnd

; The player's settings (session, game folder) stay unless the player ticks this box: a reinstall
; then finds them as they were. The quiet uninstall keeps them.
Section /o "un.$(SettingsSection)"
  RMDir /r "$APPDATA\${APP_USER_MODEL_ID}"
SectionEnd
