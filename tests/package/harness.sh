# What the packaging tests share; sourced once they set `root`. It makes `work`, a temporary
# folder removed at exit, after the steps given to on_exit (the last one given runs first).
#   on_exit COMMAND              runs COMMAND when the test ends, however it ends
#   check NAME COMMAND...        runs the command, prints ok/FAIL NAME, counts it
#   wait_for SECONDS COMMAND...  polls the condition every 0.1 s, no fixed sleep beyond that
#   serve_feed DIR               starts feed_server.mjs on DIR (current version 1.0.51), sets
#                                `origin` and `server`; the server ends with the test
#   report SUITE                 prints the counts; fails if a check failed
#   wine_prefix                  a new quiet 64-bit wine prefix in $work/prefix (no debug chatter, no
#                                offer to install Mono or Gecko), HOME in $work/home; sets `user`,
#                                the prefix's Windows user; its wineserver ends with the test
work=$(mktemp -d)
exit_steps=()
on_exit() { exit_steps=("$1" "${exit_steps[@]}"); }
trap 'for step in "${exit_steps[@]}"; do eval "$step"; done; rm -rf "$work"' EXIT
passed=0 failed=0
check() {
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
wait_for() {
  local limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
serve_feed() {
  node "$root/tests/package/feed_server.mjs" "$1" 1.0.51 > "$work/server.log" &
  server=$!
  on_exit 'kill "$server" 2>/dev/null'
  listening() { grep -q '^FEED_LISTENING ' "$work/server.log"; }
  wait_for 30 listening || { echo "the feed server did not start"; exit 1; }
  origin=$(sed -n 's/^FEED_LISTENING //p' "$work/server.log")
}
wine_prefix() {
  on_exit 'WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1'
  export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  mkdir -p "$HOME"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r\n')
}
report() {
  echo "$1: $passed passed, $failed failed"
  test "$failed" -eq 0
}
