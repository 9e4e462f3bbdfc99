# What the packaging tests share; sourced once they set `root`. It makes `work`, a temporary
# folder removed at exit, after the steps given to on_exit (the last one given runs first), and
# reads scripts/identity.sh (tarnwick_version, tarnwick_next_version, tarnwick_app_id).
#   on_exit COMMAND              runs COMMAND when the test ends, however it ends
#   check NAME COMMAND...        runs the command, prints ok/FAIL NAME, counts it
#   wait_for SECONDS COMMAND...  polls the condition every 0.1 s, no fixed sleep beyond that
#   serve_feed DIR               starts feed_server.mjs on DIR (current version: this one), sets
#                                `origin` and `server`; the server ends with the test
#   update_packages windows|linux CURRENT_EXE NEXT_EXE
#                                packages CURRENT_EXE as this version in $work/old and NEXT_EXE as
#                                the next one in $work/feed, which serve_feed (started here) serves
#   capture_opened_pages         from here on a page opened with xdg-open (as wine opens web pages)
#                                is written to $work/opened instead, so none leaves this machine
#   report SUITE                 prints the counts; fails if a check failed
#   wine_prefix                  a new quiet 64-bit wine prefix in $work/prefix (no debug chatter, no
#                                offer to install Mono or Gecko), HOME in $work/home; sets `user`,
#                                the prefix's Windows user; its wineserver ends with the test
#   in_locale LOCALE COMMAND...  runs COMMAND (wine, say) in LOCALE.UTF-8: wine takes the display
#                                language the installer matches from it, at each start; a locale the
#                                system has not got is compiled into $work/locales first
#   wizard_window TITLE          the id of the installer's or uninstaller's window once shown; its
#                                pages share the title, so they are told apart by what they show
#   wizard_next ID KEY...        presses the keys in that window and waits until it shows something
#                                else (the next page, a ticked box) and has finished drawing it
#   wizard_settled ID            waits until the window has finished drawing what it shows
#   wizard_art_shown ID          whether the window shows the welcome and finish pages' art (dark
#                                night sky in its top left corner, where other pages are white)
#   wizard_shot ID FILE          a picture of the window in FILE (PNG)
. "$root/scripts/identity.sh"
work=$(mktemp -d)
exit_steps=()
on_exit() { exit_steps=("$1" "${exit_steps[@]}"); }
trap 'for step in "${exit_steps[@]}"; do eval "$step"; done; rm -rf "$work"' EXIT
passed=0 failed=0
check() {
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
wait_for() {
  local limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
serve_feed() {
  node "$root/tests/package/feed_server.mjs" "$1" "$tarnwick_version" > "$work/server.log" &
  server=$!
  on_exit 'kill "$server" 2>/dev/null'
  listening() { grep -q '^FEED_LISTENING ' "$work/server.log"; }
  wait_for 30 listening || { echo "the feed server did not start"; exit 1; }
  origin=$(sed -n 's/^FEED_LISTENING //p' "$work/server.log")
}
update_packages() {
  local platform=$1 current=$2 next=$3
  mkdir -p "$work/feed" "$work/downloads"
  serve_feed "$work/feed"
  bash "$root/scripts/package" --version "$tarnwick_version" --"$platform"-exe "$current" --out "$work/old" >/dev/null
  bash "$root/scripts/package" --version "$tarnwick_next_version" --"$platform"-exe "$next" --out "$work/feed" \
    --base-url "$origin/files" >/dev/null
}
capture_opened_pages() {
  mkdir -p "$work/bin"
  printf '#!/bin/sh\necho "$1" >> %q\n' "$work/opened" > "$work/bin/xdg-open"
  chmod 755 "$work/bin/xdg-open"
  export PATH=$work/bin:$PATH
}
wine_prefix() {
  on_exit 'WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1'
  export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  mkdir -p "$HOME"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r\n')
}
in_locale() {
  local name=$1.UTF-8; shift
  if ! locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf-\?8}"; then
    mkdir -p "$work/locales"
    [ -d "$work/locales/$name" ] || localedef -i "${name%.UTF-8}" -f UTF-8 "$work/locales/$name" ||
      { echo "in_locale: cannot compile $name (Debian's locales package has its sources)" >&2; return 1; }
    set -- env LOCPATH="$work/locales" "$@"
  fi
  LANG=$name LC_ALL=$name "$@"
}
wizard_window() { # the first page's title is TITLE, the later ones' TITLE and a space
  wizard_found() { xdotool search --name "^$1 ?\$" >/dev/null 2>&1; }
  wait_for 60 wizard_found "$1" && xdotool search --name "^$1 ?\$" 2>/dev/null | head -1
}
# import given no window waits for a click: a missing id must fail instead.
wizard_picture() { [ -n "$1" ] && import -window "$1" rgb:- 2>/dev/null | md5sum; }
wizard_next() {
  local id=$1 before; shift
  before=$(wizard_picture "$id")
  xdotool windowfocus --sync "$id" key --clearmodifiers "$@" || return 1
  changed() { [ "$(wizard_picture "$id")" != "$before" ]; }
  wait_for 60 changed && wizard_settled "$id"
}
wizard_settled() {
  settled() { local a; a=$(wizard_picture "$1"); [ -n "$a" ] && [ "$a" = "$(wizard_picture "$1")" ]; }
  wait_for 10 settled "$1"
}
wizard_art_shown() {
  local pixel; [ -n "$1" ] || return 1
  pixel=$(import -window "$1" -crop 1x1+20+20 -depth 8 rgb:- 2>/dev/null | od -An -tu1)
  [ -n "$pixel" ] && [ "$(echo $pixel | awk '{ print $1 + $2 + $3 }')" -lt 150 ]
}
wizard_shot() { [ -n "$1" ] && import -window "$1" "$2"; }
report() {
  echo "$1: $passed passed, $failed failed"
  test "$failed" -eq 0
}
