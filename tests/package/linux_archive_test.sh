#!/usr/bin/env bash
# The Linux package: signed feed entry, the archive's install script, the installed launcher.
#   linux_archive_test.sh LAUNCHER_EXECUTABLE
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1")
. "$root/tests/package/harness.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

bash "$root/scripts/package" --linux-exe "$exe" --version $tarnwick_version --out "$work/out" --base-url http://127.0.0.1:9/files >/dev/null
package=$work/out/tarnwick-$tarnwick_version-linux-x86_64
debug_file=$work/out/symbols/tarnwick-$tarnwick_version-linux-x86_64.debug
feed=$work/out/feed-linux-x86_64.json
build_id() { readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'; }
check "the update package is stripped" bash -c "file -b '$package' | grep -q ', stripped'"
check "its debug file has the debugging information and the same build id" \
  bash -c "file -b '$debug_file' | grep -q 'with debug_info' && [ -n '$(build_id "$package")' ] && [ '$(build_id "$package")' = '$(build_id "$debug_file")' ]"
check "the update package names its debug file" \
  bash -c "readelf --string-dump=.gnu_debuglink '$package' | grep -q 'tarnwick-$tarnwick_version-linux-x86_64.debug'"
check "the stripped package reports its version" test "$("$package" --version)" = "$tarnwick_version"
check "the feed entry names the version and the package" \
  node -e 'const [file, version] = process.argv.slice(1); const f = require(file); process.exit(f.version === version && f.url === `http://127.0.0.1:9/files/tarnwick-${version}-linux-x86_64` ? 0 : 1)' "$feed" "$tarnwick_version"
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
check "the archive holds the update package and no debug file" \
  bash -c "cmp -s '$work/unpacked/tarnwick' '$package' && ! tar -tzf '$package.tar.gz' | grep -q '[.]debug$'"
sh "$work/unpacked/install.sh" --no-start >/dev/null
check "install places the launcher in ~/.local/bin" test -x "$HOME/.local/bin/tarnwick"
check "the installed launcher reports its version" test "$("$HOME/.local/bin/tarnwick" --version)" = "$tarnwick_version"
sh "$work/unpacked/install.sh" --no-start >/dev/null
check "installing again replaces it in place" test -x "$HOME/.local/bin/tarnwick" -a ! -e "$HOME/.local/bin/.tarnwick.new"

# Desktop integration: icons at every hicolor size, the metainfo, the help screen.
icons_ok() {
  local size
  for size in 16 22 24 32 48 64 128 256 512; do
    file "$HOME/.local/share/icons/hicolor/${size}x${size}/apps/$tarnwick_app_id.png" | grep -q "PNG image data, $size x $size" || return 1
  done
}
check "install places the icon at the hicolor sizes 16 to 512" icons_ok
metainfo=$HOME/.local/share/metainfo/$tarnwick_app_id.metainfo.xml
check "the AppStream metainfo passes appstreamcli validate" appstreamcli validate --no-net --pedantic "$metainfo"
check "the metainfo's newest release is this version" grep -q "<release version=\"$tarnwick_version\"" "$metainfo"
help_fits() {
  local text; text=$("$HOME/.local/bin/tarnwick" --help) || return 1
  [ "$(wc -l <<<"$text")" -le 24 ] && [ "$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' <<<"$text")" -le 80 ] &&
    grep -q -- "--version" <<<"$text" && grep -q "x-scheme\|tarnwick://" <<<"$text"
}
check "tarnwick --help prints its options in one screen (24 lines of 80 columns)" help_fits

# Every library the launcher links comes from a package install.sh names, one those depend on
# directly, or the base system.
runtime=$(sed -n 's/^runtime_packages="\(.*\)"/\1/p' "$work/unpacked/install.sh")
for pkg in $runtime; do
  runtime="$runtime $(dpkg-query -W -f='${Depends}' "$pkg" 2>/dev/null | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/ //g')"
done
runtime=$(echo $runtime)
unnamed_libraries() {
  local soname path pkg
  for soname in $(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ { print $NF; exit }')
    pkg=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)
    [ -z "$pkg" ] && pkg=$(dpkg -S "$(realpath "$path")" 2>/dev/null | head -1 | cut -d: -f1)
    case " $runtime libc6 libstdc++6 libgcc-s1 " in *" $pkg "*) ;; *) echo "$soname ($pkg)";; esac
  done
}
check "every library the launcher links is in install.sh's runtime packages" test -z "$(unnamed_libraries | tee "$work/unnamed")"
[ -s "$work/unnamed" ] && echo "     not named: $(tr '\n' ' ' < "$work/unnamed")"

# Removal: what the launcher and the desktop left (menu entry, a default for the links) goes,
# the player's settings stay.
mkdir -p "$HOME/.local/share/applications" "$XDG_CONFIG_HOME/$tarnwick_app_id"
printf '[Desktop Entry]\nType=Application\nName=Tarnwick\nExec=tarnwick %%u\nMimeType=x-scheme-handler/tarnwick;\n' \
  > "$HOME/.local/share/applications/$tarnwick_app_id.desktop"
printf '[Default Applications]\nx-scheme-handler/tarnwick=%s.desktop\nx-scheme-handler/tarnwick-rp=%s.desktop\ntext/plain=editor.desktop\n' "$tarnwick_app_id" "$tarnwick_app_id" \
  > "$XDG_CONFIG_HOME/mimeapps.list"
echo '{"gamePath":"/games/nw"}' > "$XDG_CONFIG_HOME/$tarnwick_app_id/settings.json"
sh "$work/unpacked/install.sh" --uninstall >/dev/null
check "uninstall removes the executable" test ! -e "$HOME/.local/bin/tarnwick"
check "uninstall removes the menu entry and the metainfo" test ! -e "$HOME/.local/share/applications/$tarnwick_app_id.desktop" -a ! -e "$metainfo"
check "uninstall removes every icon" test -z "$(find "$HOME/.local/share/icons" -name "$tarnwick_app_id*")"
check "uninstall removes the link registration and keeps other defaults" \
  test "$(cat "$XDG_CONFIG_HOME/mimeapps.list")" = "$(printf '[Default Applications]\ntext/plain=editor.desktop')"
check "uninstall keeps the player's settings" grep -q gamePath "$XDG_CONFIG_HOME/$tarnwick_app_id/settings.json"

report "linux package"
