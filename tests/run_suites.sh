#!/usr/bin/env bash
# make test: every suite of TEST_TARGETS, side by side where the machine allows it.
#   run_suites.sh --builds "BUILD TARGETS" --no-builds "SUITES" --online "SUITES" SUITE...
# First the shared builds (TEST_BUILDS: the host presets, the Windows builds, the packages) run
# one after the other, each with every core, while the suites that need none of them (the
# interface's, the stand-in API's, lint) already run. Then the other suites run with those
# builds marked done (make -o), so no two suites ever configure or build the same folder at once.
# Each suite runs in a network namespace of its own (its own loopback: the stand-in API's fixed
# port 8787 never collides) and a PID namespace (what it leaves running ends with it); a suite
# in --online keeps the machine's network (it installs from the Debian mirror).
# TEST_JOBS suites run at once: half the cores by default, so a 2-core machine runs one at a
# time, as before. Each suite's output goes to build/test-logs/<suite>.log; a failed suite's log
# is printed when it ends, and the summary ends the run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds="" no_builds="" online=""
while [ $# -gt 0 ]; do
  case $1 in
    --builds) builds=$2; shift 2 ;;
    --no-builds) no_builds=$2; shift 2 ;;
    --online) online=$2; shift 2 ;;
    *) break ;;
  esac
done
suites=("$@")

cores=$(nproc)
jobs=${TEST_JOBS:-$((cores / 2))}
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
logs=$root/build/test-logs
rm -rf "$logs" && mkdir -p "$logs"

# Without the namespaces (not root, or a kernel that refuses them) the suites would share
# loopback ports and the stand-in API's fixed port, so they run one at a time.
isolated=yes
if ! unshare -n -p -f --mount-proc true 2>/dev/null; then
  isolated=""
  jobs=1
  echo "make test: no private network and PID namespaces here (they need root), so the suites run one at a time"
fi

# Longest first (times measured on this repository's machine, see README), so the long poles
# start at once and the short suites fill the gaps; suites not named here come last.
longest_first=(test-package test-host-e2e test-windows test-e2e test-hardening test-clean-install
  test-a11y test-host test-update test-ui test-graphics test-game test-lint test-bootstrap
  test-devapi test-format test-bench test-install-script)
ordered=()
for s in "${longest_first[@]}"; do
  for t in "${suites[@]}"; do [ "$s" = "$t" ] && ordered+=("$t"); done
done
for t in "${suites[@]}"; do
  case " ${longest_first[*]} " in *" $t "*) ;; *) ordered+=("$t") ;; esac
done

in_list() { case " $2 " in *" $1 "*) return 0 ;; esac; return 1; }
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

declare -A started status took
run_suite() {
  local suite=$1 skip=(-o bootstrap)
  # make test ran bootstrap and the builds already.
  for b in $builds; do skip+=(-o "$b"); done
  # make must not be the namespace's first process, which ignores the signals that stop a run:
  # the shell stays first, so an interrupted make test takes its suites with it.
  # Each suite gets a runtime folder of its own: the session and accessibility buses put their
  # sockets there, and a shared one would let one suite's programs reach another's buses.
  local runtime
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-runtime-$suite.XXXXXX")
  local inner="export XDG_RUNTIME_DIR='$runtime'; make --no-print-directory -C '$root' ${skip[*]} $suite; status=\$?; rm -rf '$runtime'; exit \$status"
  if [ -z "$isolated" ]; then
    bash -c "$inner"
  elif in_list "$suite" "$online"; then
    unshare -p -f --kill-child --mount-proc bash -c "$inner"
  else
    unshare -n -p -f --kill-child --mount-proc bash -c "ip link set lo up && $inner"
  fi
}

echo "make test: ${#ordered[@]} suites, $jobs at a time on $cores cores; logs in build/test-logs/"
begin=$(date +%s)

declare -A pid_of
running=0
builds_state=pending
build_pid=""
if [ -n "$builds" ]; then
  echo "== builds: $builds"
  started[builds]=$(date +%s)
  (make --no-print-directory -C "$root" -k $builds >"$logs/builds.log" 2>&1) &
  build_pid=$!
  running=1
else
  builds_state=done
fi

finish() {
  local name=$1 rc=$2 end
  end=$(date +%s)
  took[$name]=$((end - ${started[$name]}))
  status[$name]=$rc
  if [ "$rc" -eq 0 ]; then
    echo "== $name: passed ($(clock "${took[$name]}"))"
  elif [ "$name" = builds ]; then
    # The compilers' whole output is long; its end names the failing build.
    echo "== builds: FAILED ($(clock "${took[$name]}")), the end of its log (all of it in build/test-logs/builds.log):"
    tail -n 80 "$logs/builds.log" | sed 's/^/   | /'
  else
    echo "== $name: FAILED ($(clock "${took[$name]}")), its log (build/test-logs/$name.log):"
    sed 's/^/   | /' "$logs/$name.log"
  fi
}

queue=("${ordered[@]}")
while [ ${#queue[@]} -gt 0 ] || [ "$running" -gt 0 ]; do
  # Start what may start: a suite that needs the builds waits for them.
  next=()
  for suite in "${queue[@]}"; do
    if [ "$running" -lt "$jobs" ] && { [ "$builds_state" = done ] || in_list "$suite" "$no_builds"; }; then
      started[$suite]=$(date +%s)
      (run_suite "$suite" >"$logs/$suite.log" 2>&1) &
      pid_of[$!]=$suite
      running=$((running + 1))
    else
      next+=("$suite")
    fi
  done
  queue=("${next[@]}")
  [ "$running" -gt 0 ] || break
  wait -n -p done_pid
  rc=$?
  running=$((running - 1))
  if [ -n "$build_pid" ] && [ "$done_pid" = "$build_pid" ]; then
    build_pid=""
    builds_state=done
    finish builds "$rc"
  else
    finish "${pid_of[$done_pid]}" "$rc"
  fi
done

total=$(($(date +%s) - begin))
failed=()
echo
echo "make test: summary ($(clock "$total") in all, $jobs at a time)"
for name in ${builds:+builds} "${ordered[@]}"; do
  if [ "${status[$name]:-1}" -eq 0 ]; then word=passed; else word=FAILED; failed+=("$name"); fi
  printf '  %-22s %-7s %s\n' "$name" "$word" "$(clock "${took[$name]:-0}")"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "make test: FAILED: ${failed[*]}"
  exit 1
fi
echo "make test: passed"
