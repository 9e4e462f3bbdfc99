#!/usr/bin/env bash
# scripts/bootstrap without a network (a private network namespace): with every package in npm's
# cache it still installs; with one missing it says what it needs and stops, instead of waiting on
# npm's retries.
#   offline_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/package/harness.sh"
# The machine's npm cache, which the bootstraps before this test filled; read before HOME moves.
machine_npm_cache=$(npm config get cache)
export HOME=$work/home
mkdir -p "$HOME"

# A project root of one JavaScript project, the machine's Node.js and a restored WebView2 SDK.
project() {
  local dir=$work/$1
  mkdir -p "$dir/scripts/packages" "$dir/tools/nuget"
  cp "$root/scripts/bootstrap" "$dir/scripts/"
  : > "$dir/scripts/packages/none.txt"
  ln -s "$root/tools/node" "$dir/tools/node"
  touch "$dir/tools/nuget/.restored"
  echo "$dir"
}
# A lock file naming one package as the interface's lock file has it (so npm's cache holds it), or
# a version nobody has fetched here.
write_lock() {
  node - "$1" "$2" "$root/ui/package-lock.json" <<'JS'
const fs = require("node:fs");
const [dir, which, uiLock] = process.argv.slice(2);
const entry = { ...JSON.parse(fs.readFileSync(uiLock, "utf8")).packages["node_modules/zustand"] };
if (which === "uncached") {
  entry.version = "0.0.0-never-fetched";
  entry.resolved = "https://registry.npmjs.org/zustand/-/zustand-0.0.0-never-fetched.tgz";
}
delete entry.peerDependencies;
delete entry.peerDependenciesMeta;
const pkg = { name: "fixture", version: "1.0.0", dependencies: { zustand: entry.version } };
fs.writeFileSync(`${dir}/package.json`, JSON.stringify(pkg));
fs.writeFileSync(`${dir}/package-lock.json`, JSON.stringify({
  name: "fixture", version: "1.0.0", lockfileVersion: 3, requires: true,
  packages: { "": pkg, "node_modules/zustand": entry },
}));
JS
}
offline() { unshare -n bash -c 'ip link set lo up; exec "$@"' _ "$@"; }

cached=$(project cached)
write_lock "$cached" cached
npm_config_cache=$machine_npm_cache offline timeout 60 bash "$cached/scripts/bootstrap" > "$work/cached.log" 2>&1
check "offline, every package in npm's cache: installs" \
  test -f "$cached/node_modules/zustand/package.json" -a -f "$cached/node_modules/.bootstrap-stamp"

# A lock file newer than the stamp, its package in no cache: npm's own retries would run for minutes.
uncached=$(project uncached)
write_lock "$uncached" uncached
export npm_config_cache=$work/empty-npm-cache
offline timeout 60 bash "$uncached/scripts/bootstrap" > "$work/uncached.log" 2>&1
status=$?
check "offline, a package missing: stops with 1 within its bound (not killed by the test's timeout)" test "$status" -eq 1
check "and says what it needs" \
  grep -q "npm ci in . failed. It needs the npm registry, or every package of ./package-lock.json in npm's cache" "$work/uncached.log"
check "and writes no stamp" test ! -e "$uncached/node_modules/.bootstrap-stamp"
[ "$failed" -eq 0 ] || tail -n 5 "$work/cached.log" "$work/uncached.log"

report "bootstrap without a network"
