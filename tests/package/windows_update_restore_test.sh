#!/usr/bin/env bash
# A quiet update whose new files cannot be written under wine: the previous launcher stays
# whole and is started again, and the next update, once there is room, goes through.
#   windows_update_restore_test.sh CURRENT_EXE NEXT_EXE   (as root in its own mount namespace:
#   unshare -m; needs a display: run under xvfb-run)
# The install folder is a small tmpfs: first too full for the new executable beside the old one
# (a full disk), then read-only (a folder nothing may be written to).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
current_exe=$(realpath "$1") next_exe=$(realpath "$2")
. "$root/tests/package/harness.sh"
wine_prefix
install_dir="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Tarnwick"
mkdir -p "$install_dir"
if ! mount -t tmpfs -o size=64m tmpfs "$install_dir" 2>"$work/mount.log"; then
  echo "windows update restore: skipped, the install folder cannot be mounted here ($(cat "$work/mount.log"))"
  exit 0
fi
on_exit 'umount -l "$install_dir" 2>/dev/null'

bash "$root/scripts/package" --version $tarnwick_version --windows-exe "$current_exe" --out "$work/old" >/dev/null
bash "$root/scripts/package" --version $tarnwick_next_version --windows-exe "$next_exe" --out "$work/new" >/dev/null
wine "$work/old/Tarnwick-$tarnwick_version-windows-x86_64-setup.exe" /S
wineserver -w
version_of() { wine "$install_dir/Tarnwick.exe" --version 2>/dev/null | tr -d '\r\n'; }
check "$tarnwick_version is installed" test "$(version_of)" = "$tarnwick_version"
cp "$install_dir/Tarnwick.exe" "$work/installed-$tarnwick_version.exe"

# A launcher started from the install folder (its Windows path, as the installer starts it).
running() { pgrep -f 'Programs\\Tarnwick\\Tarnwick\.exe' >/dev/null; }
stop_launchers() { wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1; wineserver -w; }

quiet_update() { # quiet_update CASE: the update as the launcher starts it, then what it left
  wine "$work/new/Tarnwick-$tarnwick_next_version-windows-x86_64-setup.exe" /S /RELAUNCH
  check "$1: the previous launcher is started again" wait_for 60 running
  check "$1: it is the previous executable, whole" cmp -s "$install_dir/Tarnwick.exe" "$work/installed-$tarnwick_version.exe"
  check "$1: nothing of the new version is left beside it" \
    test -z "$(find "$install_dir" -name '*.new' -o -name '*.previous')"
  stop_launchers
}

# The previous executable's blocks stay taken even once it is deleted, as a file still in use
# on Windows is only removed at the next reboot: its space never comes back during the update.
ln "$install_dir/Tarnwick.exe" "$install_dir/in-use-until-reboot"
used=$(df --output=used -B1 "$install_dir" | tail -1)
mount -o remount,size=$((used + 256 * 1024)) "$install_dir"
quiet_update "a full disk"

mount -o remount,size=64m,ro "$install_dir"
quiet_update "a read-only folder"

mount -o remount,rw "$install_dir"
rm "$install_dir/in-use-until-reboot"
wine "$work/new/Tarnwick-$tarnwick_next_version-windows-x86_64-setup.exe" /S /RELAUNCH
updated() { [ "$(version_of)" = "$tarnwick_next_version" ]; }
check "with room again, the update installs $tarnwick_next_version" wait_for 60 updated
check "and starts it" wait_for 60 running
# Without the WebView2 runtime the new launcher shows its notice window, never its first
# screen: the installer keeps it once the bound of its first start has passed.
nothing_beside() { test -z "$(find "$install_dir" -name '*.new' -o -name '*.previous')"; }
check "the previous executable goes once the new one has started" wait_for 60 nothing_beside
stop_launchers

report "windows update restore"
