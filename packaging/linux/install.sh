#!/bin/sh
# Installs the Tarnwick launcher for the current user, or removes it.
#   sh install.sh [--no-start]   the executable to ~/.local/bin, its icons and AppStream metainfo to
#                                ~/.local/share; then starts it, and its first start writes the menu
#                                entry that registers the tarnwick:// and tarnwick-rp:// links
#   sh install.sh --uninstall    removes the executable, the menu entry, the icons, the metainfo and
#                                the link registration; the settings, session and logs stay
#   sh install.sh --help
# Before installing, it checks that the system has the libraries the launcher runs on and, when
# some are missing, says which packages to install and stops.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
app_id=com.ostrelyn.launcher
bin_dir="${XDG_BIN_HOME:-$HOME/.local/bin}"
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}"
config_dir="${XDG_CONFIG_HOME:-$HOME/.config}"
# Debian and Ubuntu package names: the web view and its toolkit, EGL (the start-up look at the
# machine's GL), the token's protection, the packed interface's compression, the updater's HTTP,
# links opened in the browser, and the GStreamer plugins that play the intro clip (MP4, H.264).
runtime_packages="libwebkit2gtk-4.1-0 libgtk-3-0 libegl1 libsecret-1-0 libgcrypt20 libzstd1 libcurl4 zlib1g xdg-utils gstreamer1.0-plugins-good gstreamer1.0-libav"

usage() { sed -n '2,10s/^# \{0,1\}//p' "$0"; }

# Prints what is missing, one package (or, without dpkg, one library) per line.
missing_runtime() {
  if command -v dpkg-query >/dev/null 2>&1; then
    for pkg in $runtime_packages; do
      dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
    done
  else
    ldd "$here/tarnwick" 2>/dev/null | sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p'
  fi
}

check_runtime() {
  missing=$(missing_runtime | tr '\n' ' ' | sed 's/ *$//')
  [ -z "$missing" ] && return 0
  if command -v dpkg-query >/dev/null 2>&1; then
    echo "Tarnwick needs these packages, which are not installed: $missing"
    echo "Install them, then run this script again:"
    echo "  sudo apt install $missing"
  else
    echo "Tarnwick needs these libraries, which were not found: $missing"
    echo "Install the packages of your distribution that provide WebKitGTK 4.1, GTK 3, libsecret,"
    echo "libgcrypt, zstd and libcurl, then run this script again."
  fi
  exit 1
}

install_launcher() {
  check_runtime
  mkdir -p "$bin_dir"
  # Copy next to the target, then rename: a running launcher keeps its old file until it restarts.
  cp "$here/tarnwick" "$bin_dir/.tarnwick.new"
  chmod 755 "$bin_dir/.tarnwick.new"
  mv -f "$bin_dir/.tarnwick.new" "$bin_dir/tarnwick"
  (cd "$here/icons" && find hicolor -name "$app_id.png") | while read -r icon; do
    mkdir -p "$data_dir/icons/$(dirname "$icon")"
    cp "$here/icons/$icon" "$data_dir/icons/$icon"
  done
  mkdir -p "$data_dir/metainfo"
  cp "$here/$app_id.metainfo.xml" "$data_dir/metainfo/$app_id.metainfo.xml"
  echo "Tarnwick installed in $bin_dir/tarnwick"
}

uninstall_launcher() {
  rm -f "$bin_dir/tarnwick" "$bin_dir/.tarnwick.new"
  rm -f "$data_dir/applications/$app_id.desktop" "$data_dir/metainfo/$app_id.metainfo.xml"
  for icon in "$data_dir"/icons/hicolor/*/apps/"$app_id.png"; do rm -f "$icon"; done
  # The links were registered by the menu entry; a default that names it (set by the desktop
  # or the browser) goes too, and the desktop's cache of handlers is brought up to date.
  if [ -f "$config_dir/mimeapps.list" ]; then
    sed -i "/^x-scheme-handler\/tarnwick\(-rp\)\{0,1\}=/d; s/$app_id\.desktop;\{0,1\}//g" "$config_dir/mimeapps.list"
  fi
  if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$data_dir/applications" ]; then
    update-desktop-database -q "$data_dir/applications" || true
  fi
  echo "Tarnwick removed; your settings stay in $config_dir/$app_id"
}

case "${1:-}" in
  --help|-h) usage ;;
  --uninstall) uninstall_launcher ;;
  ""|--no-start)
    install_launcher
    # The first start writes the menu entry with the deep-link schemes.
    [ "${1:-}" = "--no-start" ] || nohup "$bin_dir/tarnwick" >/dev/null 2>&1 &
    ;;
  *) echo "install.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
esac
