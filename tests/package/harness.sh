# What the packaging tests share; sourced after they set `root` and `work`.
#   check NAME COMMAND...        runs the command, prints ok/FAIL NAME, counts it
#   wait_for SECONDS COMMAND...  polls the condition every 0.1 s, no fixed sleep beyond that
#   serve_feed DIR               starts feed_server.mjs on DIR (current version 1.0.51), sets
#                                `origin` and `server` (the caller's EXIT trap ends it)
#   report SUITE                 prints the counts; fails if a check failed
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
  listening() { grep -q '^FEED_LISTENING ' "$work/server.log"; }
  wait_for 30 listening || { echo "the feed server did not start"; exit 1; }
  origin=$(sed -n 's/^FEED_LISTENING //p' "$work/server.log")
}
report() {
  echo "$1: $passed passed, $failed failed"
  test "$failed" -eq 0
}
