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

. "$root/tests/package/harness.sh"

bash "$root/scripts/package" --linux-exe "$exe" --version 1.0.51 --out "$work/out" --base-url http://127.0.0.1:9/files >/dev/null
package=$work/out/tarnwick-1.0.51-linux-x86_64
debug_file=$work/out/symbols/tarnwick-1.0.51-linux-x86_64.debug
feed=$work/out/feed-linux-x86_64.json
build_id() { readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'; }
check "the update package is stripped" bash -c "file -b '$package' | grep -q ', stripped'"
check "its debug file has the debugging information and the same build id" \
  bash -c "file -b '$debug_file' | grep -q 'with debug_info' && [ -n '$(build_id "$package")' ] && [ '$(build_id "$package")' = '$(build_id "$debug_file")' ]"
check "the update package names its debug file" \
  bash -c "readelf --string-dump=.gnu_debuglink '$package' | grep -q 'tarnwick-1.0.51-linux-x86_64.debug'"
check "the stripped package reports its version" test "$("$package" --version)" = "1.0.51"
check "the feed entry names the version and the package" \
  node -e 'const f=require(process.argv[1]); process.exit(f.version==="1.0.51" && f.url==="http://127.0.0.1:9/files/tarnwick-1.0.51-linux-x86_64" ? 0 : 1)' "$feed"
# The signature in the feed is the whole minisign file, in Base64; the stand-in's key verifies it.
node -e 'process.stdout.write(Buffer.from(require(process.argv[1]).signature, "base64"))' "$feed" > "$work/sig"
check "the feed signature verifies with the stand-in's public key" \
  minisign -Vq -p "$root/devapi/keys/update.pub" -m "$package" -x "$work/sig"
printf 'x' >> "$work/tampered" && cat "$package" >> "$work/tampered"
check "a changed package does not verify" bash -c "! minisign -Vq -p '$root/devapi/keys/update.pub' -m '$work/tampered' -x '$work/sig' 2>/dev/null"

# Signing with a key other than the one the launchers carry would publish an update they refuse.
minisign -G -W -f -p "$work/other.pub" -s "$work/other.key" >/dev/null
bash "$root/scripts/package" --linux-exe "$exe" --key "$work/other.key" --out "$work/other" >/dev/null 2>"$work/other.err"
check "a signing key that does not match the launchers' key is refused" \
  bash -c "grep -q 'would refuse this update' '$work/other.err' && [ ! -e '$work/other/feed-linux-x86_64.json' ]"

mkdir -p "$work/unpacked" && tar -xzf "$package.tar.gz" -C "$work/unpacked"
check "the archive holds the update package and its install script, and nothing else" \
  bash -c "cmp -s '$work/unpacked/tarnwick' '$package' && [ \"\$(tar -tzf '$package.tar.gz' | sort | tr '\n' ' ')\" = 'install.sh tarnwick ' ]"
sh "$work/unpacked/install.sh" --no-start >/dev/null
check "install places the launcher in ~/.local/bin" test -x "$HOME/.local/bin/tarnwick"
check "the installed launcher reports its version" test "$("$HOME/.local/bin/tarnwick" --version)" = "1.0.51"
sh "$work/unpacked/install.sh" --no-start >/dev/null
check "installing again replaces it in place" test -x "$HOME/.local/bin/tarnwick" -a ! -e "$HOME/.local/bin/.tarnwick.new"

report "linux package"
