#!/usr/bin/env bash
# The graphics-failure fallback shown on this machine: the web view's EGL is taken away
# (__EGL_VENDOR_LIBRARY_FILENAMES names no vendor, so the web process cannot create its EGL
# display and aborts with the words NVIDIA users report), the launcher starts again once with
# WEBKIT_DISABLE_DMABUF_RENDERER=1, keeps that choice in its state folder and says so in its log;
# the next start, on working graphics, applies the remembered choice and paints its first screen.
# A start that remembers this machine renders without compositing takes the shared-memory
# renderer as well, and GDK's GL switch stays the toolkit's.
# Usage: rendering_fallback_test.sh <launcher>   (under a display: xvfb-run -a)
set -uo pipefail
launcher=${1:?usage: rendering_fallback_test.sh <launcher>}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/identity.sh"
home=$(mktemp -d /tmp/tarnwick-rendering-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/run \
  DBUS_SESSION_BUS_ADDRESS=unix:path=$home/run/no-bus NO_AT_BRIDGE=1
unset WEBKIT_DISABLE_DMABUF_RENDERER WEBKIT_DISABLE_COMPOSITING_MODE TARNWICK_COMPOSITING
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
state=$XDG_STATE_HOME/$tarnwick_app_id
choice=$state/rendering-fallback
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Waits up to 60 s for a line matching $2 in file $1.
wait_for_line() {
  for _ in $(seq 600); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
environment_of() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null; }
# The environment the web view's process was started with: the launcher sets the remembered
# choice in its own environment at start, which /proc shows only in what it starts after.
web_process_environment() {
  local web
  web=$(pgrep -P "$1" -f WebKitWebProcess | head -n 1)
  [ -n "$web" ] && environment_of "$web"
}

echo "== a start whose web process cannot create its EGL display"
__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json "$launcher" >"$home/first.out" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_line "$home/first.out" "Could not create default EGL display" \
  || fail "the web process never said its EGL display failed"
wait_for_line "$home/first.out" "starting again with WEBKIT_DISABLE_DMABUF_RENDERER=1" \
  || fail "the launcher did not start again with the fallback"
# Here no EGL works at all, so the fallback fails as well: the launcher must say so and stop
# trying, not start again and again.
wait_for_line "$home/first.out" "failed with WEBKIT_DISABLE_DMABUF_RENDERER=1 as well" \
  || fail "the second failure was not recognised as the fallback's own"
environment_of "$pid" | grep -qx "WEBKIT_DISABLE_DMABUF_RENDERER=1" \
  || fail "the process that started again does not run with the fallback"
starts=$(grep -c "^tarnwick .* started at" "$home/first.out")
[ "$starts" -eq 2 ] || fail "$starts starts in one run, not the first and its one restart"
log=$(ls "$state"/logs/*.log 2>/dev/null | head -n 1)
grep -qF "starting again with WEBKIT_DISABLE_DMABUF_RENDERER=1" "$log" 2>/dev/null \
  || fail "the log file does not say the launcher started again with the fallback"
head -n 1 "$choice" 2>/dev/null | grep -qx "WEBKIT_DISABLE_DMABUF_RENDERER=1" \
  || fail "the choice is not kept in $choice"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
sed 's/^/   /' "$home/first.out" | grep -v "CONSOLE"
echo "   $choice:"
sed 's/^/     /' "$choice"

echo "== the next start, on this machine's working graphics"
"$launcher" >"$home/second.out" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_line "$home/second.out" "first screen painted" || fail "the next start did not paint its first screen"
grep -qF "rendering with WEBKIT_DISABLE_DMABUF_RENDERER=1, remembered in $choice" "$home/second.out" \
  || fail "the next start did not say it applies the remembered fallback"
web_process_environment "$pid" | grep -qx "WEBKIT_DISABLE_DMABUF_RENDERER=1" \
  || fail "the next start's web view does not run with the remembered fallback"
grep -qF "starting again" "$home/second.out" && fail "the next start started again"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
sed 's/^/   /' "$home/second.out" | grep -v "CONSOLE OTHER\|CONSOLE ERROR"

echo "== the user's own value wins over the remembered one"
WEBKIT_DISABLE_DMABUF_RENDERER=0 "$launcher" >"$home/third.out" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_line "$home/third.out" "first screen painted" || fail "the start with the user's value did not paint"
grep -qF "WEBKIT_DISABLE_DMABUF_RENDERER=0 set by the environment" "$home/third.out" \
  || fail "the user's WEBKIT_DISABLE_DMABUF_RENDERER=0 was not kept"
web_process_environment "$pid" | grep -qx "WEBKIT_DISABLE_DMABUF_RENDERER=0" || fail "the user's value was replaced"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

echo "== a start that remembers this machine renders without compositing"
rm -f "$choice"
mode=$XDG_CACHE_HOME/$tarnwick_app_id/rendering-mode
head -n 1 "$mode" 2>/dev/null | grep -qxE "(with|without) compositing" \
  || fail "the GL probe's answer on this machine is not kept in $mode"
# As a machine without a GPU leaves it, whatever this one has.
printf 'without compositing\nrenderer llvmpipe\n' >"$mode"
"$launcher" >"$home/fourth.out" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_line "$home/fourth.out" "first screen painted" || fail "the start with the remembered mode did not paint"
grep -qF "rendering without compositing (" "$home/fourth.out" && grep -qF "remembered in $mode" "$home/fourth.out" \
  || fail "the start did not say it took the remembered mode"
# The web view's processes start GTK too: they go without its GL and with the shared-memory renderer.
web_process_environment "$pid" >"$home/fourth.env"
grep -qx "WEBKIT_DISABLE_DMABUF_RENDERER=1" "$home/fourth.env" \
  || fail "the start without compositing does not give its web view the shared-memory renderer"
grep -qx "GDK_GL=disable" "$home/fourth.env" || fail "the web view's process starts GTK with its GL"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
sed 's/^/   /' "$home/fourth.out" | grep "rendering"

[ "$failures" -eq 0 ] && echo "rendering fallback: passed" || { echo "rendering fallback: $failures failures"; exit 1; }
