#!/bin/sh
# Installs the Tarnwick launcher for the current user: the executable goes to ~/.local/bin.
# The launcher itself registers its menu entry and the tarnwick:// and tarnwick-rp:// links on its first start.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin_dir="${XDG_BIN_HOME:-$HOME/.local/bin}"
mkdir -p "$bin_dir"
# Copy next to the target, then rename: a running launcher keeps its old file until it restarts.
cp "$here/tarnwick" "$bin_dir/.tarnwick.new"
chmod 755 "$bin_dir/.tarnwick.new"
mv -f "$bin_dir/.tarnwick.new" "$bin_dir/tarnwick"
echo "Tarnwick installed in $bin_dir/tarnwick"
if [ "${1:-}" != "--no-start" ]; then
  # The first start writes the menu entry with the deep-link schemes.
  nohup "$bin_dir/tarnwick" >/dev/null 2>&1 &
fi
