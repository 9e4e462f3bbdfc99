; Per-user installer of the Tarnwick launcher.
;   makensis -DVERSION=1.0.51 -DEXE=path\to\Tarnwick.exe [-DWEBVIEW2_LOADER=path\to\WebView2Loader.dll] -DOUTFILE=out.exe tarnwick.nsi
; Quiet update:  Tarnwick-setup.exe /S /WAITPID=<pid> /RELAUNCH
;   waits for the running launcher to end, replaces it, then starts the new version.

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
!ifndef OUTFILE
  !define OUTFILE "Tarnwick-${VERSION}-setup.exe"
!endif

!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Tarnwick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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

; The WebView2 runtime draws the launcher's window; Windows 11 has it, Windows 10 may not.
; Its EdgeUpdate client key holds the installed version in "pv": per machine (the native and the
; WOW6432Node views) or per user. An empty version or 0.0.0.0 is what an uninstall leaves.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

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
  ; A launcher that is still running keeps its file open: move it aside, it goes at the next reboot.
  ${If} ${FileExists} "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\${PRODUCT}.exe.old"
    Rename "$INSTDIR\${PRODUCT}.exe" "$INSTDIR\${PRODUCT}.exe.old"
    Delete /REBOOTOK "$INSTDIR\${PRODUCT}.exe.old"
  ${EndIf}
  File "/oname=${PRODUCT}.exe" "${EXE}"
  ; The WebView2 loader the launcher loads from its own folder (builds with the WebView2 SDK).
!ifdef WEBVIEW2_LOADER
  ${If} ${FileExists} "$INSTDIR\WebView2Loader.dll"
    Delete "$INSTDIR\WebView2Loader.dll.old"
    Rename "$INSTDIR\WebView2Loader.dll" "$INSTDIR\WebView2Loader.dll.old"
    Delete /REBOOTOK "$INSTDIR\WebView2Loader.dll.old"
  ${EndIf}
  File "/oname=WebView2Loader.dll" "${WEBVIEW2_LOADER}"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !insertmacro RegisterScheme "tarnwick-rp"
  !insertmacro RegisterScheme "tarnwick"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Ostrelyn"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${PRODUCT}.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckWebView2Runtime

  ClearErrors
  ${GetOptions} $R0 "/RELAUNCH" $R2
  ${IfNot} ${Errors}
    Exec '"$INSTDIR\${PRODUCT}.exe"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\${PRODUCT}.exe"
  Delete "$INSTDIR\${PRODUCT}.exe.old"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2Loader.dll.old"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The launcher makes its own Start-menu entry; it goes with the program.
  Delete "$APPDATA\Microsoft\Windows\Start Menu\Programs\${PRODUCT}.lnk"
  DeleteRegKey HKCU "Software\Classes\tarnwick-rp"
  DeleteRegKey HKCU "Software\Classes\tarnwick"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The player's settings (%APPDATA%\com.ostrelyn.launcher) stay: a reinstall keeps the session and game folder.
SectionEnd
