#!/usr/bin/env bash
# A new player's machine, twice. Linux: a minimal Debian 12 root made by debootstrap, where the
# archive's install.sh must name the runtime packages it lacks (the apt command to type); once
# they are installed the launcher starts under Xvfb and paints its first screen, and
# install.sh --uninstall takes it all away but the settings. Windows: the installer in a clean
# wine prefix (tests/package/windows_installer_test.sh).
#   run.sh LINUX_ARCHIVE.tar.gz WINDOWS_INSTALLER.exe
# The pristine root (a tarball) and the downloaded packages are kept in build/clean-install, so
# a rerun only unpacks and installs; every run starts from the untouched root.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root_dir=$(cd "$here/../.." && pwd)
root=$root_dir . "$root_dir/scripts/identity.sh"
archive=$(realpath "$1") installer=$(realpath "$2")
cache=$root_dir/build/clean-install
mirror=http://deb.debian.org/debian
mkdir -p "$cache/apt-archives"
started=$(date +%s)

passed=0 failed=0
check() {
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
step() { echo "== clean install: $1 ($(( $(date +%s) - started )) s)"; }

if [ ! -s "$cache/bookworm-minbase.tar" ]; then
  step "making the Debian 12 root with debootstrap (once; kept in $cache)"
  rm -rf "$cache/debootstrap"
  debootstrap --variant=minbase bookworm "$cache/debootstrap" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; exit 1; }
  tar -C "$cache/debootstrap" -cf "$cache/bookworm-minbase.tar.tmp" . && mv "$cache/bookworm-minbase.tar.tmp" "$cache/bookworm-minbase.tar"
  rm -rf "$cache/debootstrap"
fi

work=$(mktemp -d /tmp/tarnwick-clean-install.XXXXXX)
root=$work/root
trap 'rm -rf "$work"' EXIT
step "unpacking the untouched root"
mkdir -p "$root" && tar -C "$root" -xf "$cache/bookworm-minbase.tar"
printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb http://deb.debian.org/debian-security bookworm-security main\n' \
  "$mirror" "$mirror" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/home/player/Downloads"
tar -C "$root/home/player/Downloads" -xzf "$archive"
cp "$here/first_start.sh" "$root/home/player/first_start.sh"

# Runs a command in the root with /proc, /dev, /tmp and the package cache mounted for it alone.
# The root is made a mount point of its own so the web view's sandbox (bubblewrap) can pivot into
# it. IN_ROOT_OFFLINE=1 also gives it a network of its own with nothing in it: the launcher's
# requests to the web API then fail at once, as on a machine where the API is down.
in_root() {
  local isolate=(--mount)
  [ "${IN_ROOT_OFFLINE:-}" = 1 ] && isolate+=(--net)
  unshare "${isolate[@]}" --fork bash -c '
    root=$1 cache=$2; shift 2
    mount --bind "$root" "$root" && mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
      mount -t tmpfs tmpfs "$root/tmp" && mount --bind "$cache" "$root/var/cache/apt/archives" || exit 90
    exec chroot "$root" /usr/bin/env -i HOME=/home/player PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"' in_root "$root" "$cache/apt-archives" "$@"
}
home=$root/home/player

step "install.sh on the bare root"
in_root sh /home/player/Downloads/install.sh --no-start >"$work/first-install.txt" 2>&1
status=$?
sed 's/^/     /' "$work/first-install.txt"
check "install.sh stops when runtime packages are missing" test "$status" -ne 0
packages=$(sed -n 's/^  sudo apt install //p' "$work/first-install.txt")
echo "runtime packages install.sh found missing: $packages"
check "install.sh names the apt command to type" test -n "$packages"
check "nothing is installed before the packages are there" test ! -e "$home/.local/bin/tarnwick"

step "apt install $packages"
{ in_root apt-get update -qq && in_root apt-get install -y -qq --no-install-recommends $packages; } >"$work/apt.log" 2>&1
check "the named packages install" test $? -eq 0 || tail -20 "$work/apt.log"

step "install.sh with the packages in place"
in_root sh /home/player/Downloads/install.sh --no-start >"$work/second-install.txt" 2>&1
check "install.sh now installs the launcher" test $? -eq 0 -a -x "$home/.local/bin/tarnwick" || cat "$work/second-install.txt"

# The test's own tools, not the player's: the virtual display, window lookup, a screen picture.
step "the test's display tools (xvfb, xdotool, xprop, xwd)"
in_root apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-utils x11-apps >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; exit 1; }

step "the first start under Xvfb"
IN_ROOT_OFFLINE=1 in_root xvfb-run -a -s "-screen 0 1280x720x24" sh /home/player/first_start.sh >"$work/first-start.txt" 2>&1
sed 's/^/     /' "$work/first-start.txt"
check "the launcher paints its first screen" grep -q "^first screen: .*first screen painted" "$work/first-start.txt"
check "its window's class is the application id" grep -qx "window class: $tarnwick_app_id $tarnwick_app_id" "$work/first-start.txt"
entry=$home/.local/share/applications/$tarnwick_app_id.desktop
check "the first start writes the menu entry" test -s "$entry"
check "desktop-file-validate passes on the menu entry" desktop-file-validate "$entry"
check "the entry's StartupWMClass is the window's class" grep -qx "StartupWMClass=$tarnwick_app_id" "$entry"
check "the entry claims both link schemes" grep -qx "MimeType=x-scheme-handler/tarnwick;x-scheme-handler/tarnwick-rp;" "$entry"
check "the start leaves its log file" bash -c "grep -qs 'tarnwick $tarnwick_version started' '$home'/.local/state/$tarnwick_app_id/logs/tarnwick-*.log"
convert "xwd:$home/first-screen.xwd" "$cache/first-screen.png" 2>/dev/null && echo "     the first screen: $cache/first-screen.png"
drawn() { [ "$(convert "$cache/first-screen.png" -colorspace Gray -format '%[fx:standard_deviation > 0.01]' info:)" = 1 ]; }
check "the screen shows a drawn page, not one flat colour" drawn

step "install.sh --uninstall"
mkdir -p "$home/.config/$tarnwick_app_id"
[ -s "$home/.config/$tarnwick_app_id/settings.json" ] || echo '{"gamePath":"/games/nw"}' >"$home/.config/$tarnwick_app_id/settings.json"
in_root sh /home/player/Downloads/install.sh --uninstall >/dev/null 2>&1
check "uninstall removes the executable and the menu entry" test ! -e "$home/.local/bin/tarnwick" -a ! -e "$entry"
check "uninstall removes the icons and the metainfo" test -z "$(find "$home/.local/share" -name "$tarnwick_app_id.png" -o -name '*.metainfo.xml')"
check "uninstall keeps the player's settings" test -s "$home/.config/$tarnwick_app_id/settings.json"

step "the Windows installer in a clean wine prefix"
# No network is needed there either, and the launcher under wine finds none.
unshare --net xvfb-run -a bash "$root_dir/tests/package/windows_installer_test.sh" "$installer" | sed 's/^/     /'
check "the Windows installer installs, registers both schemes and the uninstall entry, and uninstalls cleanly" test "${PIPESTATUS[0]}" -eq 0

echo "clean install: took $(( $(date +%s) - started )) s"
echo "clean install: $passed passed, $failed failed"
test "$failed" -eq 0
