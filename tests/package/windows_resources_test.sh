#!/usr/bin/env bash
# What Windows reads from the executable and the installer before running them: version
# information, icon sizes and the executable's manifest, read back from the files with the
# mingw tools' windres.
#   windows_resources_test.sh LAUNCHER.exe INSTALLER.exe VERSION
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1") installer=$(realpath "$2") version=$3
. "$root/tests/package/harness.sh"
has() { grep -qF -- "$2" "$1"; }

for file in exe installer; do
  x86_64-w64-mingw32-windres -i "${!file}" -O rc 2>/dev/null | sed -n '/VERSIONINFO/,/^END/p' >"$work/$file.version"
  sed 's/^/     /' "$work/$file.version" | grep VALUE
  check "the $file's version resource names the product" has "$work/$file.version" 'VALUE "ProductName", "Tarnwick"'
  check "the $file's version resource carries version $version" has "$work/$file.version" "VALUE \"ProductVersion\", \"$version\""
  check "the $file's numeric version is $version" has "$work/$file.version" "FILEVERSION $(tr . , <<<"$version" | sed 's/,/, /g'), 0"
  check "the $file's version resource has a description" grep -q 'VALUE "FileDescription", "Tarnwick ' "$work/$file.version"
  # The icon group lists one picture per size.
  sizes=$(x86_64-w64-mingw32-windres -i "${!file}" -O rc 2>/dev/null |
    sed -n '/RT_GROUP_ICON/,/^END/p' | grep -o '"\\[0-9]*' | sed 's/"\\//' | while read -r o; do echo $((8#$o)); done | sort -n | tr '\n' ' ')
  echo "     icon sizes: $sizes(0 = 256)"
  check "the $file's icon has 16, 32, 48 and 256 px" bash -c "for s in 16 32 48 0; do grep -qw \$s <<<'$sizes' || exit 1; done"
done

x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null | sed -n '/RT_MANIFEST/,/^END/p' | sed -n 's/^  "\(.*\)\\n"$/\1/p' | sed 's/""/"/g' >"$work/manifest.xml"
check "the executable embeds its manifest" has "$work/manifest.xml" '<assembly xmlns="urn:schemas-microsoft-com:asm.v1"'
check "the manifest asks for per-monitor DPI awareness (v2)" has "$work/manifest.xml" '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>'
check "the manifest asks for common controls 6" has "$work/manifest.xml" 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
check "the manifest makes UTF-8 the active code page" has "$work/manifest.xml" '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'
check "the manifest's identity carries the version" has "$work/manifest.xml" "version=\"$version.0\""
check "the manifest is well-formed XML" python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' "$work/manifest.xml"

report "windows resources"
