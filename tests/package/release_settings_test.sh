#!/usr/bin/env bash
# The release configure and its update key: without the key file it stops with a message that
# says so; with a key file named on the command line (one made here by minisign for the test),
# the build carries that key and the community's https services.
#   release_settings_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/package/harness.sh"

minisign -G -W -f -p "$work/test.pub" -s "$work/test.key" >/dev/null
base64 -w0 "$work/test.pub" > "$work/test.pub.b64"

for preset in release windows-release; do
  cmake --preset "$preset" -B "$work/$preset-nokey" -DTARNWICK_UPDATE_PUBKEY_FILE="$work/missing.pub.b64" \
    > "$work/$preset-nokey.log" 2>&1
  check "$preset without its key file stops at configure time" test $? -ne 0
  check "and says the key file is missing" \
    bash -c "tr -s ' \n' ' ' < '$work/$preset-nokey.log' | grep -q 'update public key file $work/missing.pub.b64 does not exist'"
done

cmake --preset release -B "$work/release" -DTARNWICK_UPDATE_PUBKEY_FILE="$work/test.pub.b64" > "$work/release.log" 2>&1
check "release with a key file configures" test $? -eq 0
settings=$work/release/src/platform/generated/build_settings.cpp
check "the build carries that key" grep -qF "$(cat "$work/test.pub.b64")" "$settings"
check "and the community's https API" grep -qF '(https://api.tarnwick.fr/api)' "$settings"
check "and refuses plain http to loopback" grep -qx ' *false,' "$settings"

report "release settings"
