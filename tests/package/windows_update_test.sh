#!/usr/bin/env bash
# The Windows update path under wine: a 1.0.51 installed in a folder of the player's choosing
# finds 1.0.52 on a loopback feed, verifies it, runs its installer quietly, and the launcher in
# that folder then reports 1.0.52.
#   windows_update_test.sh CURRENT_EXE NEXT_EXE UPDATER_EXE     (run under xvfb-run)
# UPDATER_EXE is the update component in a headless process: the build without the WebView2
# SDK has no interface to run the update cycle, so this process runs it for the launcher.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
current_exe=$(realpath "$1") next_exe=$(realpath "$2") updater_exe=$(realpath "$3")
. "$root/tests/package/harness.sh"
wine_prefix
update_packages windows "$current_exe" "$next_exe"

# The player chose a folder of their own (with a space, given as two words: NSIS takes the
# rest of the line after /D=); the update must land there, not in the default folder.
chosen="$WINEPREFIX/drive_c/Jeux/Tarnwick Perso"
default_folder="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Tarnwick"
installed="$chosen/Tarnwick.exe"
version_of() { wine "$installed" --version 2>/dev/null | tr -d '\r\n'; }

wine "$work/old/Tarnwick-$tarnwick_version-windows-x86_64-setup.exe" /S '/D=C:\Jeux\Tarnwick' Perso
wineserver -w
check "$tarnwick_version is installed in the chosen folder" test "$(version_of)" = "$tarnwick_version"
# The updater runs inside the launcher, so it runs from the installed folder.
cp "$updater_exe" "$chosen/"
updater_exe="$chosen/$(basename "$updater_exe")"

# One update cycle, as the running launcher would; it ends by handing over to the installer,
# which goes on (and starts the new version) after it, so only its log is waited for.
run_updater() { # run_updater LOG
  TARNWICK_PROBE_FEED="$origin/updates/launcher/{{target}}/{{arch}}/{{current_version}}" \
  TARNWICK_PROBE_PUBKEY="$(tr -d '\n' < "$root/devapi/keys/update.pub.b64")" \
  TARNWICK_PROBE_DOWNLOADS="$(winepath -w "$work/downloads")" \
    wine "$updater_exe" > "$1" 2>&1 < /dev/null &
}
ended() { grep -qE '^(finished|error|up-to-date)' "$1" 2>/dev/null; }
run_updater "$work/updater.log"
wait_for 120 ended "$work/updater.log"
tr -d '\r' < "$work/updater.log" > "$work/updater.txt"
check "the feed offers $tarnwick_next_version" grep -qx "found $tarnwick_next_version" "$work/updater.txt"
check "the download reaches 100 %" grep -qx "percent 100" "$work/updater.txt"
# "finished" comes only once the signature holds; then the installer takes over.
check "the package's signature holds" grep -qx "finished" "$work/updater.txt"
updated() { [ "$(version_of)" = "$tarnwick_next_version" ]; }
check "the installed launcher then reports $tarnwick_next_version" wait_for 90 updated
check "and no second copy was installed in the default folder" test ! -e "$default_folder/Tarnwick.exe"
check "and it is the stripped release build" \
  bash -c "file -b '$installed' | grep -q 'stripped to external PDB' && ! x86_64-w64-mingw32-objdump -h '$installed' | grep -q '[.]debug_'"

# A package whose bytes changed after signing is refused and nothing is installed. The verified
# installer the first cycle kept would be offered again without a download: a player who never
# downloaded it meets the changed one.
printf 'X' >> "$work/feed/Tarnwick-$tarnwick_next_version-windows-x86_64-setup.exe"
rm -rf "$work/downloads" && mkdir -p "$work/downloads"
# Ended while the installer still watches its first start, 1.0.52 would count as one that could
# not start (and never be offered again): the installer's watch ends first.
installer_ended() { ! pgrep -fi '1\.0\.52-windows-x86_64-setup\.exe' >/dev/null; }
wait_for 60 installer_ended
wine taskkill /IM Tarnwick.exe /F >/dev/null 2>&1
wine "$work/old/Tarnwick-$tarnwick_version-windows-x86_64-setup.exe" /S
run_updater "$work/tampered.log"
wait_for 120 ended "$work/tampered.log"
check "a tampered package is refused" grep -q "^error .*signature" "$work/tampered.log"
check "and the installed launcher stays $tarnwick_version" test "$(version_of)" = "$tarnwick_version"

report "windows update"
