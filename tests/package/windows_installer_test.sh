#!/usr/bin/env bash
# The Windows installer under wine: quiet install, scheme registration, link handover, uninstall.
#   windows_installer_test.sh INSTALLER.exe      (needs a display for wine's windows: run under xvfb-run)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
installer=$(realpath "$1")
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
mkdir -p "$HOME"

. "$root/tests/package/harness.sh"

wineboot -i >/dev/null 2>&1
wineserver -w
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r\n')
local_appdata="$WINEPREFIX/drive_c/users/$user/AppData/Local"
roaming="$WINEPREFIX/drive_c/users/$user/AppData/Roaming"
install_dir="$local_appdata/Programs/Tarnwick"
win_exe="C:\\users\\$user\\AppData\\Local\\Programs\\Tarnwick\\Tarnwick.exe"

cp "$installer" "$work/Tarnwick-installer.exe"
wine "$work/Tarnwick-installer.exe" /S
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
check "the installed launcher reports its version" test "$(wine "$install_dir/Tarnwick.exe" --version 2>/dev/null | tr -d '\r\n')" = "1.0.51"

scheme_command() {
  wine reg query "HKCU\\Software\\Classes\\$1\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
has_url_protocol() { wine reg query "HKCU\\Software\\Classes\\$1" /v "URL Protocol" >/dev/null 2>&1; }
for scheme in tarnwick-rp tarnwick; do
  check "$scheme registered as a URL protocol" has_url_protocol "$scheme"
  check "$scheme opens the launcher with the link as its only argument" \
    test "$(scheme_command "$scheme")" = "\"$win_exe\" \"%1\""
done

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
wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1
kill "$first" 2>/dev/null; wait "$first" 2>/dev/null

mkdir -p "$roaming/com.ostrelyn.launcher"
echo '{"gamePath":"C:\\Games\\Nanos"}' > "$roaming/com.ostrelyn.launcher/settings.json"
wine "$install_dir/uninstall.exe" /S
wineserver -w
check "uninstall removes the program" test ! -e "$install_dir/Tarnwick.exe"
check "uninstall removes the WebView2 loader" test ! -e "$install_dir/WebView2Loader.dll"
for scheme in tarnwick-rp tarnwick; do
  check "uninstall removes the $scheme key" bash -c "! wine reg query 'HKCU\\Software\\Classes\\$scheme' >/dev/null 2>&1"
done
check "uninstall keeps settings.json" test -s "$roaming/com.ostrelyn.launcher/settings.json"

report "installer"
