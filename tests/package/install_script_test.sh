#!/usr/bin/env bash
# The archive's install.sh on other distributions: from os-release it picks the family's package
# names and manager, asks that manager what is missing and prints the command to type.
#   install_script_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/package/harness.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

# The unpacked archive, with a stand-in for the launcher.
archive=$work/archive
mkdir -p "$archive/icons/hicolor"
sed "s|@TARNWICK_APP_ID@|$tarnwick_app_id|g" "$root/packaging/linux/install.sh.in" > "$archive/install.sh"
printf '#!/bin/sh\n' > "$archive/tarnwick"
touch "$archive/$tarnwick_app_id.metainfo.xml"

# Package managers that know one installed package each (INSTALLED), and an ldd that misses WebKit.
stubs=$work/stubs
mkdir -p "$stubs"
cat > "$stubs/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = "$INSTALLED" ] && echo "install ok installed" && exit 0
exit 1
STUB
cat > "$stubs/rpm" <<'STUB'
#!/bin/sh
[ "$2" = "$INSTALLED" ]
STUB
cp "$stubs/rpm" "$stubs/pacman"
printf '#!/bin/sh\necho "\tlibwebkit2gtk-4.1.so.0 => not found"\n' > "$stubs/ldd"
chmod +x "$stubs"/*

# name | os-release lines | installed package | the line that must be printed
cases=(
  'Debian 12|ID=debian|libgtk-3-0|  sudo apt install libwebkit2gtk-4.1-0 libegl1 libsecret-1-0 libgcrypt20 libzstd1 libcurl4 zlib1g xdg-utils gstreamer1.0-plugins-good gstreamer1.0-libav'
  'Ubuntu 24.04|ID=ubuntu\nID_LIKE=debian|zlib1g|  sudo apt install libwebkit2gtk-4.1-0 libgtk-3-0 libegl1 libsecret-1-0 libgcrypt20 libzstd1 libcurl4 xdg-utils gstreamer1.0-plugins-good gstreamer1.0-libav'
  'Linux Mint, quoted|ID="linuxmint"\nID_LIKE="ubuntu debian"|xdg-utils|  sudo apt install libwebkit2gtk-4.1-0 libgtk-3-0 libegl1 libsecret-1-0 libgcrypt20 libzstd1 libcurl4 zlib1g gstreamer1.0-plugins-good gstreamer1.0-libav'
  'Fedora 41|ID=fedora\nVERSION_ID=41|gtk3|  sudo dnf install webkit2gtk4.1 mesa-libEGL libsecret libgcrypt libzstd libcurl zlib xdg-utils gstreamer1-plugins-good gstreamer1-plugin-libav'
  'Rocky, a Fedora derivative|ID="rocky"\nID_LIKE="rhel centos fedora"|zlib|  sudo dnf install webkit2gtk4.1 gtk3 mesa-libEGL libsecret libgcrypt libzstd libcurl xdg-utils gstreamer1-plugins-good gstreamer1-plugin-libav'
  'Arch|ID=arch|curl|  sudo pacman -S --needed webkit2gtk-4.1 gtk3 libglvnd libsecret libgcrypt zstd zlib xdg-utils gst-plugins-good gst-libav'
  'Manjaro|ID=manjaro\nID_LIKE=arch|gtk3|  sudo pacman -S --needed webkit2gtk-4.1 libglvnd libsecret libgcrypt zstd curl zlib xdg-utils gst-plugins-good gst-libav'
  'openSUSE, not a family we know|ID="opensuse-tumbleweed"\nID_LIKE="opensuse suse"|none|Tarnwick needs these libraries, which were not found: libwebkit2gtk-4.1.so.0'
  'an os-release without an ID|NAME="Somewhere"|none|Tarnwick needs these libraries, which were not found: libwebkit2gtk-4.1.so.0'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name release installed expected <<<"$row"
  if [ -n "$release" ]; then printf "$release\n" > "$work/os-release"; else rm -f "$work/os-release"; fi
  out=$(PATH="$stubs:/usr/bin:/bin" INSTALLED=$installed TARNWICK_OS_RELEASE=$work/os-release \
    sh "$archive/install.sh" --no-start 2>&1)
  status=$?
  check "$name: refuses and prints '$expected'" \
    bash -c '[ "$1" -eq 1 ] && grep -qxF -- "$2" <<<"$3" && [ ! -e "$4" ]' _ "$status" "$expected" "$out" "$HOME/.local/bin/tarnwick"
done

# Every package present: the family's manager says so and the launcher is installed.
printf 'ID=fedora\n' > "$work/os-release"
cat > "$stubs/rpm" <<'STUB'
#!/bin/sh
exit 0
STUB
PATH="$stubs:/usr/bin:/bin" TARNWICK_OS_RELEASE=$work/os-release sh "$archive/install.sh" --no-start >/dev/null 2>&1
check "Fedora with every package: installs" test -x "$HOME/.local/bin/tarnwick"

report "install.sh on other distributions"
