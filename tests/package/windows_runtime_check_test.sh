#!/usr/bin/env bash
# The installer's check of the WebView2 runtime under wine (which has none): with the runtime's
# version missing, empty-like or present in the registry, does the installer ask, and does the
# answer open the download page; the quiet update (/S) never asks.
#   windows_runtime_check_test.sh INSTALLER.exe      (run under xvfb-run: the installer's windows
#                                                    are driven with xdotool)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
installer=$(realpath "$1")
. "$root/tests/package/harness.sh"
capture_opened_pages
wine_prefix
window() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
shown() { [ -n "$(window "$1")" ]; }
press() { # press WINDOW_TITLE KEY
  local id; id=$(window "$1")
  [ -n "$id" ] && xdotool windowfocus --sync "$id" key --clearmodifiers "$2"
}

cp "$installer" "$work/setup.exe"
client='Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
set_runtime() { # set_runtime [ROOT_KEY VERSION]: only that registry entry of the runtime remains
  local root
  for root in 'HKLM\SOFTWARE\WOW6432Node' 'HKLM\SOFTWARE' 'HKCU\Software'; do
    wine reg delete "$root\\$client" /f >/dev/null 2>&1
  done
  [ $# -eq 0 ] || wine reg add "$1\\$client" /v pv /t REG_SZ /d "$2" /f >/dev/null 2>&1
}

# Installs through the installer's pages (in English), saying yes if it asks, and unticks the
# finish page's box that would start the launcher; prints "asked" or "not asked".
install_with_pages() {
  rm -f "$work/opened"
  in_locale en_US wine "$work/setup.exe" >/dev/null 2>&1 &
  local pid=$! answer="not asked" id
  id=$(wizard_window "Tarnwick Setup") && wizard_next "$id" Return && wizard_next "$id" Return
  # The question comes while the files are installed, before the last page.
  asked_or_done() { shown "Tarnwick Setup" || wizard_art_shown "$id"; }
  wait_for 60 asked_or_done
  if shown "Tarnwick Setup"; then
    answer="asked"
    press "Tarnwick Setup" Return
  fi
  wait_for 60 wizard_art_shown "$id" && wizard_next "$id" space &&
    xdotool windowfocus --sync "$id" key --clearmodifiers Return
  wait "$pid"
  echo "$answer"
}

download_page_opened() { grep -qx "https://developer.microsoft.com/microsoft-edge/webview2/" "$work/opened" 2>/dev/null; }

set_runtime
check "without the runtime, the installer asks" test "$(install_with_pages)" = "asked"
check "and yes opens the runtime's download page" download_page_opened
check "the launcher is installed all the same" test -n "$(find "$WINEPREFIX/drive_c/users" -name Tarnwick.exe -path '*Programs/Tarnwick/*')"

rm -f "$work/opened"
wine "$work/setup.exe" /S &
quiet=$!
quiet_ended() { ! kill -0 "$quiet" 2>/dev/null; }
check "the quiet update without the runtime ends without asking" wait_for 60 quiet_ended
quiet_ended || wineserver -k
wait "$quiet"
check "and exits 0" test $? -eq 0
check "and opens nothing" test ! -e "$work/opened"

# Which registry entries count as an installed runtime.
while IFS='|' read -r root version expected; do
  set_runtime "$root" "$version"
  check "pv $version under $root: the installer $expected" test "$(install_with_pages)" = "$expected"
done <<'CASES'
HKCU\Software|0.0.0.0|asked
HKCU\Software|131.0.2903.112|not asked
HKLM\SOFTWARE\WOW6432Node|131.0.2903.112|not asked
HKLM\SOFTWARE|131.0.2903.112|not asked
CASES

report "runtime check"
