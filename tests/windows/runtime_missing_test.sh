#!/usr/bin/env bash
# The WebView2 launcher under wine, which has no WebView2 runtime: it starts, shows the window
# that says the runtime is missing (pictures of it in tests/windows/output/), hands a second
# start's link to the first, and its Close button ends it; at 150 % the window is scaled; Tab
# and Enter work as in a dialog.
#   runtime_missing_test.sh BUILD/src/app/tarnwick.exe     (needs a display: run under xvfb-run)
set -uo pipefail
exe=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
shots=$root/tests/windows/output
# The packaging tests' harness: check, wait_for, report, the work folder and the wine prefix.
. "$root/tests/package/harness.sh"
mkdir -p "$shots"

# What the build put in and beside the executable.
loader=$(dirname "$exe")/WebView2Loader.dll
# (grep without -q: an early exit would cut the pipe and fail it under pipefail)
exports_entry() { x86_64-w64-mingw32-objdump -p "$loader" | grep -w CreateCoreWebView2EnvironmentWithOptions >/dev/null; }
check "WebView2Loader.dll beside the launcher exports CreateCoreWebView2EnvironmentWithOptions" exports_entry
asks_entry() { strings -a "$exe" | grep -x CreateCoreWebView2EnvironmentWithOptions >/dev/null; }
check "the launcher loads CreateCoreWebView2EnvironmentWithOptions" asks_entry
no_stand_in() { ! strings -a -el "$exe" | grep "This build has no web view" >/dev/null; }
check "the stand-in window is not linked in" no_stand_in

wine_prefix
check "--version answers without a window" test "$(wine "$exe" --version 2>/dev/null | tr -d '\r')" = "$tarnwick_version"

log=$work/first.log
wine "$exe" >/dev/null 2>"$log" &
first=$!
says_missing() { grep -q "the WebView2 runtime is not installed" "$log"; }
check "the launcher starts and says the runtime is missing" wait_for 60 says_missing
window_id() { xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Tarnwick": .*/\1/p' | head -1; }
has_window() { [ -n "$(window_id)" ]; }
check "its window is on the screen" wait_for 30 has_window
# The picture once the window has finished drawing: two pictures in a row alike.
settled() {
  import -window "$(window_id)" "$work/shot.png" 2>/dev/null || return 1
  local now; now=$(md5sum <"$work/shot.png")
  [ "$now" = "${last_shot:-}" ] && return 0
  last_shot=$now; sleep 0.5; return 1
}
check "a picture of the window" wait_for 30 settled
cp "$work/shot.png" "$shots/runtime-missing.png" 2>/dev/null && echo "     picture: $shots/runtime-missing.png"

wine "$exe" "tarnwick://boutique/success" >/dev/null 2>&1
check "a second start exits 0" test $? -eq 0
handed() { grep -qF 'page message: {"event":"deep-link-urls","payload":["tarnwick://boutique/success"]}' "$log"; }
check "the running launcher receives its link" wait_for 30 handed
one_window() { [ "$(xwininfo -root -tree | grep -c '"Tarnwick": ')" -eq 1 ]; }
check "one launcher window" one_window

# Close sits at the bottom right (logical 380..540 × 176..208 of the 560 × 226 client area).
xdotool mousemove --window "$(window_id)" 460 192 click 1
ended() { ! kill -0 "$first" 2>/dev/null; }
closed=0
wait_for 30 ended && closed=1
check "Close ends the launcher" test "$closed" -eq 1
if ((closed)); then
  wait "$first"
  check "with exit status 0" test $? -eq 0
fi

# At 150 % (144 dpi) the same window, one and a half times larger, drawn at that scale.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -w
wine "$exe" >/dev/null 2>"$work/scaled.log" &
scaled=$!
check "at 150 % the launcher starts again" wait_for 60 has_window
size() { xwininfo -id "$(window_id)" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
# The window may be mapped before wine has applied its scaled size.
scaled_size() { [ "$(size)" = "840x339" ]; }
check "its window is 840 × 339 (560 × 226 at 150 %)" wait_for 30 scaled_size
last_shot=""
check "a picture of it at 150 %" wait_for 30 settled
cp "$work/shot.png" "$shots/runtime-missing-150.png" 2>/dev/null && echo "     picture: $shots/runtime-missing-150.png"
xdotool mousemove --window "$(window_id)" 690 288 click 1
first=$scaled
check "Close, placed at that scale, ends it" wait_for 30 ended

# From the keyboard, as a dialog: Tab moves from Download to Close, Enter presses it.
wine "$exe" >/dev/null 2>"$work/keyboard.log" &
first=$!
check "the launcher starts a third time" wait_for 60 has_window
# Keys sent before the window has drawn its buttons and taken the focus would be lost.
last_shot=""
check "its window is drawn" wait_for 30 settled
focused() {
  xdotool windowfocus --sync "$(window_id)" 2>/dev/null
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($(window_id)))" ]
}
check "its window has the keyboard focus" wait_for 30 focused
xdotool key --delay 100 Tab Return
check "Tab then Enter press Close" wait_for 30 ended

report "runtime-missing window"
