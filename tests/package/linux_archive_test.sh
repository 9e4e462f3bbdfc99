#!/usr/bin/env bash
# The Linux package: signed feed entry, the archive's install script, the installed launcher.
#   linux_archive_test.sh LAUNCHER_EXECUTABLE
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

passed=0 failed=0
check() {
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}

bash "$root/scripts/package" --linux-exe "$exe" --version 1.0.51 --out "$work/out" --base-url http://127.0.0.1:9/files >/dev/null
package=$work/out/tarnwick-1.0.51-linux-x86_64
feed=$work/out/feed-linux-x86_64.json
check "the update package is the launcher itself" cmp -s "$package" "$exe"
check "the feed entry names the version and the package" \
  node -e 'const f=require(process.argv[1]); process.exit(f.version==="1.0.51" && f.url==="http://127.0.0.1:9/files/tarnwick-1.0.51-linux-x86_64" ? 0 : 1)' "$feed"
# The signature in the feed is the whole minisign file, in Base64; the stand-in's key verifies it.
node -e 'process.stdout.write(Buffer.from(require(process.argv[1]).signature, "base64"))' "$feed" > "$work/sig"
check "the feed signature verifies with the stand-in's public key" \
  minisign -Vq -p "$root/devapi/keys/update.pub" -m "$package" -x "$work/sig"
printf 'x' >> "$work/tampered" && cat "$package" >> "$work/tampered"
check "a changed package does not verify" bash -c "! minisign -Vq -p '$root/devapi/keys/update.pub' -m '$work/tampered' -x '$work/sig' 2>/dev/null"

mkdir -p "$work/unpacked" && tar -xzf "$package.tar.gz" -C "$work/unpacked"
check "the archive holds the same launcher and its install script" cmp -s "$work/unpacked/tarnwick" "$exe"
sh "$work/unpacked/install.sh" --no-start >/dev/null
check "install places the launcher in ~/.local/bin" test -x "$HOME/.local/bin/tarnwick"
check "the installed launcher reports its version" test "$("$HOME/.local/bin/tarnwick" --version)" = "1.0.51"
sh "$work/unpacked/install.sh" --no-start >/dev/null
check "installing again replaces it in place" test -x "$HOME/.local/bin/tarnwick" -a ! -e "$HOME/.local/bin/.tarnwick.new"

echo "linux package: $passed passed, $failed failed"
test "$failed" -eq 0
