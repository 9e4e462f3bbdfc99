#!/usr/bin/env bash
# Builds the fuzz targets (clang, build/fuzz), replays every regression fixture, then fuzzes
# each target for SECONDS seconds starting from its seed corpus. A crash leaves its input
# under build/fuzz/artifacts/<target>/ and fails the run; copy it to fuzz/regressions/<target>/
# once fixed. Prints one summary line per target.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$root/build/fuzz
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(channel_message steam_library minisign update_feed settings_file)

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j4 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
summary=()
for t in "${targets[@]}"; do
  exe=$build/${t}_fuzz
  # A target without fixtures has no folder in git.
  regressions=$(find "$here/regressions/$t" -type f 2>/dev/null | sort || true)
  nreg=0
  if [ -n "$regressions" ]; then
    nreg=$(echo "$regressions" | wc -l)
    # shellcheck disable=SC2086
    if ! "$exe" $regressions >"$work/$t.replay.log" 2>&1; then
      tail -40 "$work/$t.replay.log"
      summary+=("$t: a regression fixture fails again")
      failed=1
      continue
    fi
  fi
  corpus=$build/corpus/$t
  artifacts=$build/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  cp -n "$here/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  log=$work/$t.log
  if "$exe" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
    summary+=("$t: $runs inputs in ${seconds}s, $nreg regression fixtures replayed, coverage $cov edges, no crash")
  else
    tail -60 "$log"
    summary+=("$t: CRASH, input kept in $artifacts")
    failed=1
  fi
done
echo "== fuzz summary"
printf '   %s\n' "${summary[@]}"
exit $failed
