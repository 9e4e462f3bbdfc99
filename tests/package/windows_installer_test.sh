#!/usr/bin/env bash
# The Windows installer under wine: quiet install, scheme registration, link handover, uninstall.
#   windows_installer_test.sh INSTALLER.exe      (needs a display for wine's windows: run under xvfb-run)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
installer=$(realpath "$1")
. "$root/tests/package/harness.sh"
wine_prefix
local_appdata="$WINEPREFIX/drive_c/users/$user/AppData/Local"
roaming="$WINEPREFIX/drive_c/users/$user/AppData/Roaming"
install_dir="$local_appdata/Programs/Tarnwick"
win_exe="C:\\users\\$user\\AppData\\Local\\Programs\\Tarnwick\\Tarnwick.exe"

cp "$installer" "$work/Tarnwick-installer.exe"
# wine's notes on the shell are kept: they tell whether the shortcut's property store was used.
WINEDEBUG=fixme+shell wine "$work/Tarnwick-installer.exe" /S 2>"$work/install.log"
check "quiet install exits 0" test $? -eq 0
wineserver -w
check "executable in the per-user programs folder" test -f "$install_dir/Tarnwick.exe"
# A launcher with the WebView2 window loads WebView2Loader.dll from its own folder.
webview2_build() { strings -a "$install_dir/Tarnwick.exe" | grep -x CreateCoreWebView2EnvironmentWithOptions >/dev/null; }
if webview2_build; then check "WebView2Loader.dll beside it" test -f "$install_dir/WebView2Loader.dll"; fi
# What the player gets is stripped; its debugging information stays beside the installer.
symbols=$(dirname "$installer")/symbols/$(basename "$installer" -setup.exe).exe.debug
build_id() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/.*format RSDS signature \([0-9a-f]*\).*/\1/p'; }
check "the installed executable is stripped" \
  bash -c "file -b '$install_dir/Tarnwick.exe' | grep -q 'stripped to external PDB' && ! x86_64-w64-mingw32-objdump -h '$install_dir/Tarnwick.exe' | grep -q '[.]debug_'"
check "its symbol file beside the installer has the debugging information and the same build id" \
  bash -c "x86_64-w64-mingw32-objdump -h '$symbols' | grep -q '[.]debug_info' && [ -n '$(build_id "$install_dir/Tarnwick.exe")' ] && [ '$(build_id "$install_dir/Tarnwick.exe")' = '$(build_id "$symbols")' ]"
check "no debug file is installed" test -z "$(find "$install_dir" -name '*.debug')"
check "the installed launcher reports its version" test "$(wine "$install_dir/Tarnwick.exe" --version 2>/dev/null | tr -d '\r\n')" = "$tarnwick_version"

scheme_command() {
  wine reg query "HKCU\\Software\\Classes\\$1\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
has_url_protocol() { wine reg query "HKCU\\Software\\Classes\\$1" /v "URL Protocol" >/dev/null 2>&1; }
for scheme in tarnwick-rp tarnwick; do
  check "$scheme registered as a URL protocol" has_url_protocol "$scheme"
  check "$scheme opens the launcher with the link as its only argument" \
    test "$(scheme_command "$scheme")" = "\"$win_exe\" \"%1\""
done

# The uninstall entry: icon, version and size, as Settings > Apps shows them.
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick'
uninstall_value() { wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/.*$1[[:space:]]*REG_[A-Z_]*[[:space:]]*//p"; }
check "the uninstall entry shows the launcher's icon" test "$(uninstall_value DisplayIcon)" = "\"$win_exe\",0"
check "the uninstall entry shows the version" test "$(uninstall_value DisplayVersion)" = "$tarnwick_version"
size_matches() { # EstimatedSize is in KiB: within 10 % of the installed files
  local kib=$(( $(uninstall_value EstimatedSize) )) actual=$(( $(du -sk "$install_dir" | cut -f1) ))
  [ "$kib" -gt 0 ] && [ $((kib * 10)) -ge $((actual * 9)) ] && [ $((kib * 10)) -le $((actual * 11)) ]
}
check "the uninstall entry shows the installed size" size_matches

# The Start-menu shortcut carries the id the window sets, so the taskbar groups them.
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Tarnwick.lnk"
check "the Start-menu shortcut is made" test -s "$shortcut"
# wine 8 takes the property store's SetValue and Commit as stubs and writes no id into the
# file; there the calls themselves are what can be seen.
carries_app_id() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(0 if sys.argv[2].encode("utf-16-le") in d else 1)' "$shortcut" "$tarnwick_app_id" ||
    { grep -q "propertystore_SetValue" "$work/install.log" && grep -q "propertystore_Commit" "$work/install.log" &&
      echo "     (wine keeps no property store: the installer's SetValue and Commit calls were seen)"; }
}
check "the shortcut is given the application user-model id" carries_app_id

# A second start hands the link to the running launcher and exits 0.
first_log=$work/first.log
wine "$win_exe" >"$work/first.out" 2>"$first_log" &
first=$!
# The build without the WebView2 SDK says so when its window opens: the launcher is up.
running() { grep -q "no web view" "$first_log" 2>/dev/null; }
check "the installed launcher starts" wait_for 60 running
wine "$win_exe" "tarnwick://boutique/success" >/dev/null 2>&1
check "second start exits 0" test $? -eq 0
handed() { grep -qF 'page message: {"event":"deep-link-urls","payload":["tarnwick://boutique/success"]}' "$first_log"; }
check "the running launcher receives the link" wait_for 60 handed
# The first start's log: its start-up line and what it printed since.
logs="$local_appdata/$tarnwick_app_id/logs"
logged() { cat "$logs"/tarnwick-*.log 2>/dev/null | grep -q "$1"; }
check "the start leaves a log file in %LOCALAPPDATA%\\$tarnwick_app_id\\logs with its start-up line" logged "tarnwick $tarnwick_version started"
check "the log holds the host's later lines" wait_for 30 logged "deep-link-urls"
wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1
kill "$first" 2>/dev/null; wait "$first" 2>/dev/null

mkdir -p "$roaming/$tarnwick_app_id"
echo '{"gamePath":"C:\\Games\\Nanos"}' > "$roaming/$tarnwick_app_id/settings.json"
# What the WebView2 runtime leaves in the user data folder the window gives it (wine has no
# runtime, so the folder is laid out here as the runtime's first start makes it).
web_view_data="$local_appdata/$tarnwick_app_id/WebView2"
mkdir -p "$web_view_data/EBWebView/Default/Cache/Cache_Data"
echo cached > "$web_view_data/EBWebView/Default/Cache/Cache_Data/data_0"
wine "$install_dir/uninstall.exe" /S
wineserver -w
check "uninstall removes the program" test ! -e "$install_dir/Tarnwick.exe"
check "uninstall removes the WebView2 loader" test ! -e "$install_dir/WebView2Loader.dll"
for scheme in tarnwick-rp tarnwick; do
  check "uninstall removes the $scheme key" bash -c "! wine reg query 'HKCU\\Software\\Classes\\$scheme' >/dev/null 2>&1"
done
check "uninstall removes the Start-menu shortcut" test ! -e "$shortcut"
check "uninstall removes the uninstall entry" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "uninstall keeps settings.json" test -s "$roaming/$tarnwick_app_id/settings.json"
check "uninstall removes the web view's data folder" test ! -e "$web_view_data"
check "and keeps the log files beside it" logged "tarnwick $tarnwick_version started"

# A player who chose another folder (the directory page's choice is /D= in quiet mode: last on
# the line and unquoted, spaces and all, so given here as two words wine joins) keeps it at the next install, the updater's included
# even when it names no folder: no second copy appears in the default folder.
chosen="$WINEPREFIX/drive_c/Jeux/Tarnwick Perso"
chosen_exe='C:\Jeux\Tarnwick Perso\Tarnwick.exe'
wine "$work/Tarnwick-installer.exe" /S '/D=C:\Jeux\Tarnwick' Perso
wineserver -w
check "an install into a chosen folder puts the launcher there" test -f "$chosen/Tarnwick.exe"
check "the uninstall entry records that folder" test "$(uninstall_value InstallLocation)" = 'C:\Jeux\Tarnwick Perso'
wine "$work/Tarnwick-installer.exe" /S
wineserver -w
check "a later quiet install without a folder goes to the chosen one" \
  test ! -e "$install_dir/Tarnwick.exe" -a -f "$chosen/Tarnwick.exe"
check "the links still open the launcher in the chosen folder" test "$(scheme_command tarnwick)" = "\"$chosen_exe\" \"%1\""
wine "$chosen/uninstall.exe" /S
wineserver -w
check "its uninstaller removes it from the chosen folder" test ! -e "$chosen/Tarnwick.exe"

# The uninstaller's own pages, from the keyboard as a player goes through them (in English, as
# wine shows a display language of en_US): Enter takes the default button, Space ticks the
# highlighted box of the options page; the finish page is the one with the launcher's art.
uninstall_by_hand() { # uninstall_by_hand [KEY...]: the keys pressed on the options page
  local id
  in_locale en_US wine "$install_dir/uninstall.exe" >/dev/null 2>&1 &
  id=$(wizard_window "Tarnwick Uninstall") && wizard_next "$id" Return &&
    { [ $# -eq 0 ] || wizard_next "$id" "$@"; } &&
    xdotool windowfocus --sync "$id" key Return && wait_for 60 wizard_art_shown "$id" &&
    xdotool windowfocus --sync "$id" key Return && wait_for 30 uninstaller_gone ||
    { wineserver -k; return 1; } # an uninstaller left on a page would hold every later step
}
uninstaller_gone() { ! xdotool search --name "^Tarnwick Uninstall ?\$" >/dev/null 2>&1; }
settings="$roaming/$tarnwick_app_id/settings.json"
wine "$work/Tarnwick-installer.exe" /S
wineserver -w
check "by hand, leaving the settings box as it comes" uninstall_by_hand
check "the program goes" test ! -e "$install_dir/Tarnwick.exe"
check "and the settings stay" test -s "$settings"
wine "$work/Tarnwick-installer.exe" /S
wineserver -w
check "by hand, ticking the settings box" uninstall_by_hand space
check "the program goes" test ! -e "$install_dir/Tarnwick.exe"
check "and the settings go with it" test ! -e "$(dirname "$settings")"

report "installer"
