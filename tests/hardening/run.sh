#!/usr/bin/env bash
# The hardening run: bounded fuzzing of the host's parsers (with every regression fixture
# replayed), the fault injection and abuse suites against the host's libraries, the
# interface's property tests and its event-stream reader against a failing server.
#   tests/hardening/run.sh            bounded, for make test (FUZZ_SECONDS=20, stream scale 100)
#   FUZZ_SECONDS=600 HARDENING_STREAM_SCALE=1 tests/hardening/run.sh   the long run (make fuzz)
# Every step runs with a temporary HOME and XDG folders; the summary ends the output.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build/hardening
export PATH=$root/tools/node/bin:$PATH
fuzz_seconds=${FUZZ_SECONDS:-20}
export HARDENING_STREAM_SCALE=${HARDENING_STREAM_SCALE:-100}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

status=0
summary=()
step() { echo "== test-hardening: $1"; }

step "fuzz targets, ${fuzz_seconds} s each"
if "$root/fuzz/run.sh" "$fuzz_seconds" >"$tmp/fuzz.log" 2>&1; then :; else status=1; fi
sed -n '/== fuzz summary/,$p' "$tmp/fuzz.log" | tail -n +2 | sed 's/^ *//' | while read -r l; do echo "fuzz | $l"; done >"$tmp/fuzz.summary"
[ $status -eq 0 ] || tail -80 "$tmp/fuzz.log"

step "fault injection and abuse suites (GoogleTest)"
if cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_WARNINGS_AS_ERRORS=ON \
     -DTARNWICK_UPDATE_PUBKEY_FILE="$root/devapi/keys/update.pub.b64" -DTARNWICK_ALLOW_LOOPBACK_HTTP=ON >"$tmp/cmake.log" 2>&1 &&
   cmake --build "$build" -j4 --target hardening_test hardening_host_test >>"$tmp/cmake.log" 2>&1; then
  if timeout 900 "$build/hardening_test" --gtest_brief=1 >"$tmp/gtest.log" 2>&1; then :; else status=1; cat "$tmp/gtest.log" | grep -v "refused a channel message\|ignored a channel message" | tail -80; fi
  step "the real host under Xvfb with a hostile page"
  if timeout 300 env NO_AT_BRIDGE=1 xvfb-run -a "$build/hardening_host_test" --gtest_brief=1 >>"$tmp/gtest.log" 2>&1; then :; else status=1; tail -60 "$tmp/gtest.log"; fi
else
  status=1
  tail -40 "$tmp/cmake.log"
fi

step "interface property tests and the stream reader under faults (Vitest)"
cd "$root/ui"
if NO_COLOR=1 timeout 900 node_modules/.bin/vitest run --reporter=default $(cd "$root/ui" && find . -name '*.property.test.ts' -o -name '*.property.test.tsx' | grep -v node_modules) >"$tmp/property.log" 2>&1; then :; else status=1; tail -60 "$tmp/property.log"; fi
if NO_COLOR=1 VITE_CONFIG_NATIVE_IGNORE_WARNING=true timeout 1200 node_modules/.bin/vitest run --config "$here/vitest.config.mts" >"$tmp/stream.log" 2>&1; then :; else status=1; tail -60 "$tmp/stream.log"; fi

echo "== test-hardening: summary"
cat "$tmp/fuzz.summary"
grep -h '^\[ hardening \]' "$tmp/gtest.log" "$tmp/stream.log" 2>/dev/null | sed 's/^\[ hardening \] /fault | /'
grep -E '^\[  (PASSED|FAILED) ' "$tmp/gtest.log" 2>/dev/null | sed 's/^/gtest | /'
grep -E 'Tests +[0-9]' "$tmp/property.log" | sed 's/^ */property | /'
if [ $status -eq 0 ]; then echo "== test-hardening: passed"; else echo "== test-hardening: FAILED"; fi
exit $status
