#!/usr/bin/env bash
# A quiet update whose new version ends at start, under wine: the installer puts the previous
# launcher back and starts it, records the version that failed, and the next check of the feed,
# which still announces it, does not offer it again.
#   windows_update_rollback_test.sh CURRENT_EXE NEXT_EXE UPDATER_EXE   (run under xvfb-run)
# CURRENT_EXE and NEXT_EXE are test builds (TARNWICK_TEST_MACHINERY) of this version and the next (scripts/identity.sh):
# TARNWICK_TEST_EXIT_AT_START=1.0.52 makes the second end before it starts, as a release that
# cannot start would. UPDATER_EXE is the headless update component of this version.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
current_exe=$(realpath "$1") next_exe=$(realpath "$2") updater_exe=$(realpath "$3")
. "$root/tests/package/harness.sh"
wine_prefix
update_packages windows "$current_exe" "$next_exe"
install_dir="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Tarnwick"
state="$WINEPREFIX/drive_c/users/$user/AppData/Local/$tarnwick_app_id/update"
version_of() { wine "$install_dir/Tarnwick.exe" --version 2>/dev/null | tr -d '\r\n'; }

wine "$work/old/Tarnwick-$tarnwick_version-windows-x86_64-setup.exe" /S
wineserver -w
check "$tarnwick_version is installed" test "$(version_of)" = "$tarnwick_version"
cp "$install_dir/Tarnwick.exe" "$work/installed-$tarnwick_version.exe"

running() { pgrep -f 'Programs\\Tarnwick\\Tarnwick\.exe' >/dev/null; }
# The installer waits for the new version's first start, then ends.
TARNWICK_TEST_EXIT_AT_START=$tarnwick_next_version wine "$work/feed/Tarnwick-$tarnwick_next_version-windows-x86_64-setup.exe" /S /RELAUNCH
check "the previous launcher is started again" wait_for 60 running
check "it is the previous executable, whole" cmp -s "$install_dir/Tarnwick.exe" "$work/installed-$tarnwick_version.exe"
check "nothing of the new version is left beside it" \
  test -z "$(find "$install_dir" -name '*.new' -o -name '*.previous')"
check "the version that could not start is recorded" \
  grep -qx "{\"version\":\"$tarnwick_next_version\",\"told\":false}" "$state/rolled-back.json"
wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1
wineserver -w

# The launcher's next check, from its own folder: the feed still announces 1.0.52.
cp "$updater_exe" "$install_dir/"
TARNWICK_PROBE_FEED="$origin/updates/launcher/{{target}}/{{arch}}/{{current_version}}" \
TARNWICK_PROBE_PUBKEY="$(tr -d '\n' < "$root/devapi/keys/update.pub.b64")" \
TARNWICK_PROBE_DOWNLOADS="$(winepath -w "$work/downloads")" \
TARNWICK_PROBE_STATE="$(winepath -w "$state")" \
  wine "$install_dir/$(basename "$updater_exe")" < /dev/null 2>/dev/null | tr -d '\r' > "$work/check.txt"
check "the restored launcher tells the player once" grep -qx "rolled back $tarnwick_next_version" "$work/check.txt"
check "and its check does not offer $tarnwick_next_version again" grep -qx "up-to-date" "$work/check.txt"
check "nor downloads it" test -z "$(ls -A "$work/downloads")"
wineserver -k >/dev/null 2>&1

report "windows update rollback"
