#!/usr/bin/env bash
# The Linux update path with the shipped packages: an installed launcher finds 1.0.52 on a
# loopback feed, verifies the stripped package, replaces itself with it and restarts into it.
#   linux_update_test.sh CURRENT_EXE NEXT_EXE UPDATER_EXE      (run under xvfb-run)
# CURRENT_EXE and NEXT_EXE are the release builds 1.0.51 and 1.0.52 with the stand-in's
# settings. UPDATER_EXE is the update component in a headless process (the launcher runs the
# cycle from its interface): installed in the launcher's place, it updates that file.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
current_exe=$(realpath "$1") next_exe=$(realpath "$2") updater_exe=$(realpath "$3")
. "$root/tests/package/harness.sh"
updater=""
on_exit '[ -n "$updater" ] && kill -KILL -- -"$updater" 2>/dev/null'
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
update_packages linux "$current_exe" "$next_exe"
package=$work/feed/tarnwick-$tarnwick_next_version-linux-x86_64
check "the package served is stripped" bash -c "file -b '$package' | grep -q ', stripped'"
# The one trusted-comment form the launchers read the release's version from.
signed_comment() { sed -n 3p "$package.minisig" | grep -qP "^trusted comment: timestamp:\\d+\\tfile:tarnwick-\\Q$tarnwick_next_version\\E-linux-x86_64\\tversion:\\Q$tarnwick_next_version\\E\$"; }
check "the package's signed comment names its file and version" signed_comment

mkdir -p "$work/unpacked" && tar -xzf "$work/old/tarnwick-$tarnwick_version-linux-x86_64.tar.gz" -C "$work/unpacked"
sh "$work/unpacked/install.sh" --no-start >/dev/null
installed=$HOME/.local/bin/tarnwick
check "$tarnwick_version is installed" test "$("$installed" --version)" = "$tarnwick_version"

# One update cycle from the installed launcher's place; its own process group, so the launcher
# it restarts into (and that launcher's web processes) can be ended with it, at once.
run_updater() { # run_updater LOG
  cp --remove-destination "$updater_exe" "$installed"
  TARNWICK_PROBE_FEED="$origin/updates/launcher/{{target}}/{{arch}}/{{current_version}}" \
  TARNWICK_PROBE_PUBKEY="$(tr -d '\n' < "$root/devapi/keys/update.pub.b64")" \
  TARNWICK_PROBE_DOWNLOADS="$work/downloads" \
    setsid "$installed" > "$1" 2>&1 < /dev/null &
  updater=$!
}
ended() { grep -qE '^(installed|error|up-to-date)' "$1" 2>/dev/null; }
run_updater "$work/updater.log"
wait_for 120 ended "$work/updater.log"
check "the feed offers $tarnwick_next_version" grep -qx "found $tarnwick_next_version" "$work/updater.log"
check "the package's signature holds and it is installed" grep -qx "installed" "$work/updater.log"
check "the installed launcher is the package" cmp -s "$installed" "$package"
check "the installed launcher reports $tarnwick_next_version" test "$("$installed" --version)" = "$tarnwick_next_version"
restarted() { [ "$(readlink "/proc/$updater/exe")" = "$installed" ]; }
check "the updater restarted into the new launcher" wait_for 30 restarted
kill -KILL -- -"$updater" 2>/dev/null; wait "$updater" 2>/dev/null; updater=""

# A package whose bytes changed after signing is refused and the installed file stays.
printf 'X' >> "$package"
run_updater "$work/tampered.log"
wait_for 120 ended "$work/tampered.log"
check "a tampered package is refused" grep -q "^error .*signature" "$work/tampered.log"
check "and the installed file stays as it was" cmp -s "$installed" "$updater_exe"
kill -KILL -- -"$updater" 2>/dev/null; wait "$updater" 2>/dev/null; updater=""

report "linux update"
