#!/usr/bin/env bash
# The installer's and the uninstaller's pages as a new player goes through them under wine, in
# French and in English: the language each display language gets, the launcher's art on the
# welcome and finish pages, the finish page's ticked box that starts the launcher, the
# uninstaller in the same language, and a picture of every page.
#   windows_installer_pages_test.sh INSTALLER.exe OUT_DIR
# (run under xvfb-run with a 24-bit screen; the pictures go to OUT_DIR/<locale>/)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
installer=$(realpath "$1")
shots=$(realpath -m "$2")
. "$root/tests/package/harness.sh"
capture_opened_pages
wine_prefix
cp "$installer" "$work/setup.exe"
local_appdata="$WINEPREFIX/drive_c/users/$user/AppData/Local"
install_dir="$local_appdata/Programs/Tarnwick"
settings="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/$tarnwick_app_id/settings.json"
logs="$local_appdata/$tarnwick_app_id/logs"

# English for an English display language of any country, French for every other.
while read -r locale title; do
  in_locale "$locale" wine "$work/setup.exe" >/dev/null 2>&1 &
  opens_as() { [ -n "$(wizard_window "$1")" ]; }
  check "display language $locale: the installer opens as \"$title\"" opens_as "$title"
  wineserver -k; wait
done <<'CASES'
fr_FR Installation de Tarnwick
en_US Tarnwick Setup
en_GB Tarnwick Setup
de_DE Installation de Tarnwick
CASES

launcher_started() { cat "$logs"/tarnwick-*.log 2>/dev/null | grep -q "tarnwick $tarnwick_version started"; }
question_shown() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

# journey LOCALE SETUP_TITLE UNINSTALL_TITLE TICK_SETTINGS: installs through every page, lets the
# finish page start the launcher, then uninstalls by hand (ticking "My settings" or not).
journey() {
  local locale=$1 setup=$2 uninstall=$3 tick=$4 dir=$shots/$1 id question
  rm -rf "$dir" "$logs" && mkdir -p "$dir" "$(dirname "$settings")"
  in_locale "$locale" wine "$work/setup.exe" >/dev/null 2>&1 &
  id=$(wizard_window "$setup") || return 1
  wait_for 30 wizard_art_shown "$id" || return 1
  wizard_shot "$id" "$dir/installer-1-welcome.png"
  wizard_next "$id" Return && wizard_shot "$id" "$dir/installer-2-folder.png" &&
    wizard_next "$id" Return || return 1
  # Wine has no WebView2 runtime: its question comes while the files are installed, as today.
  wait_for 60 question_shown "$setup" || return 1
  question=$(xdotool search --name "^$setup\$" | head -1)
  import -window root "$dir/installer-3-installing-runtime-question.png"
  xdotool windowfocus --sync "$question" key --clearmodifiers n || return 1
  wait_for 60 wizard_art_shown "$id" && wizard_settled "$id" && wizard_shot "$id" "$dir/installer-4-finish.png" || return 1
  # The ticked "Lancer Tarnwick" / "Launch Tarnwick": closing the last page starts the launcher.
  xdotool windowfocus --sync "$id" key --clearmodifiers Return || return 1
  wait_for 60 launcher_started || { echo "     the finish page did not start the launcher"; return 1; }
  wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1; wineserver -k; wait

  echo '{"gamePath":"C:\\Games\\Nanos"}' > "$settings"
  in_locale "$locale" wine "$install_dir/uninstall.exe" >/dev/null 2>&1 &
  id=$(wizard_window "$uninstall") || { echo "     the uninstaller did not open as \"$uninstall\""; return 1; }
  wizard_shot "$id" "$dir/uninstaller-1-confirm.png"
  wizard_next "$id" Return && wizard_shot "$id" "$dir/uninstaller-2-options.png" || return 1
  if [ "$tick" = tick ]; then
    wizard_next "$id" space && wizard_shot "$id" "$dir/uninstaller-3-options-ticked.png" || return 1
  fi
  xdotool windowfocus --sync "$id" key --clearmodifiers Return || return 1
  wait_for 60 wizard_art_shown "$id" && wizard_settled "$id" && wizard_shot "$id" "$dir/uninstaller-4-finish.png" || return 1
  xdotool windowfocus --sync "$id" key --clearmodifiers Return
  gone() { ! xdotool search --name "^$uninstall ?\$" >/dev/null 2>&1; }
  wait_for 30 gone && wait
}

on_exit 'wineserver -k >/dev/null 2>&1'
check "in French: every page, the launcher started from the last, the uninstaller in French" \
  journey fr_FR "Installation de Tarnwick" "Désinstallation de Tarnwick" keep
check "the program is gone" test ! -e "$install_dir/Tarnwick.exe"
check "and the settings stayed, the box left as it came" test -s "$settings"
check "in English: every page, the launcher started from the last, the uninstaller in English" \
  journey en_US "Tarnwick Setup" "Tarnwick Uninstall" tick
check "the program is gone" test ! -e "$install_dir/Tarnwick.exe"
check "and the settings went with it, the box ticked" test ! -e "$settings"
check "no page opened a web page" test ! -e "$work/opened"
echo "     pictures of the pages: $shots/fr_FR/, $shots/en_US/"

report "installer pages"
