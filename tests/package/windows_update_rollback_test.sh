#!/usr/bin/env bash
# A quiet update whose new version ends at start, under wine: the installer puts the previous
# launcher back and starts it, records the version that failed, and the next check of the feed,
# which still announces it, does not offer it again.
#   windows_update_rollback_test.sh CURRENT_EXE NEXT_EXE UPDATER_EXE   (run under xvfb-run)
# CURRENT_EXE and NEXT_EXE are test builds (TARNWICK_TEST_MACHINERY) of 1.0.51 and 1.0.52:
# TARNWICK_TEST_EXIT_AT_START=1.0.52 makes the second end before it starts, as a release that
# cannot start would. UPDATER_EXE is the headless update component of 1.0.51.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
current_exe=$(realpath "$1") next_exe=$(realpath "$2") updater_exe=$(realpath "$3")
. "$root/tests/package/harness.sh"
mkdir -p "$work/feed" "$work/downloads"
wine_prefix
serve_feed "$work/feed"

bash "$root/scripts/package" --version 1.0.51 --windows-exe "$current_exe" --out "$work/old" >/dev/null
bash "$root/scripts/package" --version 1.0.52 --windows-exe "$next_exe" --out "$work/feed" --base-url "$origin/files" >/dev/null
install_dir="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Tarnwick"
bundle_id=$(sed -n 's/^set(TARNWICK_APP_ID "\([^"]*\)".*/\1/p' "$root/CMakeLists.txt")
state="$WINEPREFIX/drive_c/users/$user/AppData/Local/$bundle_id/update"
version_of() { wine "$install_dir/Tarnwick.exe" --version 2>/dev/null | tr -d '\r\n'; }

wine "$work/old/Tarnwick-1.0.51-windows-x86_64-setup.exe" /S
wineserver -w
check "1.0.51 is installed" test "$(version_of)" = "1.0.51"
cp "$install_dir/Tarnwick.exe" "$work/installed-1.0.51.exe"

running() { pgrep -f 'Programs\\Tarnwick\\Tarnwick\.exe' >/dev/null; }
# The installer waits for the new version's first start, then ends.
TARNWICK_TEST_EXIT_AT_START=1.0.52 wine "$work/feed/Tarnwick-1.0.52-windows-x86_64-setup.exe" /S /RELAUNCH
check "the previous launcher is started again" wait_for 60 running
check "it is the previous executable, whole" cmp -s "$install_dir/Tarnwick.exe" "$work/installed-1.0.51.exe"
check "nothing of the new version is left beside it" \
  test -z "$(find "$install_dir" -name '*.new' -o -name '*.previous')"
check "the version that could not start is recorded" \
  grep -qx '{"version":"1.0.52","told":false}' "$state/rolled-back.json"
wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1
wineserver -w

# The launcher's next check, from its own folder: the feed still announces 1.0.52.
cp "$updater_exe" "$install_dir/"
TARNWICK_PROBE_FEED="$origin/updates/launcher/{{target}}/{{arch}}/{{current_version}}" \
TARNWICK_PROBE_PUBKEY="$(tr -d '\n' < "$root/devapi/keys/update.pub.b64")" \
TARNWICK_PROBE_DOWNLOADS="$(winepath -w "$work/downloads")" \
TARNWICK_PROBE_STATE="$(winepath -w "$state")" \
  wine "$install_dir/$(basename "$updater_exe")" < /dev/null 2>/dev/null | tr -d '\r' > "$work/check.txt"
check "the restored launcher tells the player once" grep -qx "rolled back 1.0.52" "$work/check.txt"
check "and its check does not offer 1.0.52 again" grep -qx "up-to-date" "$work/check.txt"
check "nor downloads it" test -z "$(ls -A "$work/downloads")"
wineserver -k >/dev/null 2>&1

report "windows update rollback"
