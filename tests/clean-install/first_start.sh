#!/bin/sh
# Inside the clean root, under xvfb-run: the player's first start of the installed launcher.
# Waits for the interface's "first screen painted" line in this start's log file, then reports
# the window's class and takes a picture of the screen once it shows more than its background.
set -u
logs=$HOME/.local/state/com.ostrelyn.launcher/logs
# Without a GPU the composited page never reaches the X screen that xwd reads; drawn without
# compositing (as the real-launcher journeys take their pictures) it does.
WEBKIT_DISABLE_COMPOSITING_MODE=1 "$HOME/.local/bin/tarnwick" >/tmp/launcher.out 2>&1 &
pid=$!
i=0
while [ $i -lt 1200 ] && ! grep -qs "first screen painted" "$logs"/*.log; do
  kill -0 $pid 2>/dev/null || break
  i=$((i + 1)); sleep 0.1
done
painted=$(grep -hs "first screen painted" "$logs"/*.log | head -1)
if [ -n "$painted" ]; then
  echo "first screen: $painted"
  # The window titled Tarnwick, and the class the window manager and docks see on it.
  window=$(xdotool search --onlyvisible --name '^Tarnwick$' | head -1)
  echo "window class: $(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\1 \2/p')"
  # The window opens on the near-black background before the intro clip plays over the sign-in
  # form: wait until the screen holds a picture (a flat screen packs into a few kilobytes).
  i=0
  while [ $i -lt 300 ]; do
    xwd -root -silent >"$HOME/first-screen.xwd"
    [ "$(gzip -c "$HOME/first-screen.xwd" | wc -c)" -gt 100000 ] && break
    i=$((i + 1)); sleep 0.1
  done
else
  echo "no first screen; the launcher printed:"
  cat /tmp/launcher.out
fi
kill $pid 2>/dev/null
wait $pid 2>/dev/null
