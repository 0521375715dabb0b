#!/usr/bin/env bash
# The update check against a server that answers and then sends one byte
# every half second without end (it never trips the read time-out, and the
# 64 KiB cap is hours away). The request runs while the program goes on:
#  - the about box opens at once, fades in, and the tray menu opens over it
#    while the server holds the request; OK closes the box, which abandons
#    the request at once (the server sees the connection closed);
#  - SIGTERM, SIGINT, SIGHUP and "Выход" while the request runs end the
#    program at once, storing the place reached;
#  - left alone, the check gives up at its overall limit (30 s after
#    connecting) without an error box, the box still open; in every case
#    "Velix.tmp" is gone afterwards, as after any failed transfer.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_require python3
python3 "$(dirname "$0")/slow_http.py" "$work/port" "$work/server.log" &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || e2e_fail "the test server did not start"
export VELIX_TEST_WEB_HOST="127.0.0.1:$(cat "$work/port")"
e2e_write_dict "$work/main.lofw" "one#один"

# How many requests the server has seen, and how many of their connections
# the client has closed.
logged() { local n; n=$(grep -c "^$1\$" "$work/server.log" 2>/dev/null) || true; echo "${n:-0}"; }
requests() { logged request; }
closed() { logged closed; }
# Opens the about box from the tray menu and waits for its check's request,
# the n-th the server has seen. Under load the menu can miss the click: then
# nothing was opened (no request, so no box), and it is tried again.
open_about() {
  local n=$1 _ try
  for try in 1 2 3; do
    e2e_menu_pick 4
    for _ in $(seq 100); do [ "$(requests)" -ge "$n" ] && return 0; sleep 0.1; done
    echo "no request after menu pick $try"
    xdotool key Escape
  done
  e2e_screenshot "$work/no-request.png"
  e2e_fail "the update check sent no request"
}
now() { date +%s.%N; }
since() { awk "BEGIN { print $(now) - $1 }"; }
# Waits until the server has seen every earlier connection closed (it notices
# at its next byte, within half a second) and notes their number.
settle() {
  for _ in $(seq 50); do [ "$(closed)" -eq "$(requests)" ] && break; sleep 0.1; done
  [ "$(closed)" -eq "$(requests)" ] || e2e_fail "an earlier request is still running"
  closed_before=$(closed)
}
# The link label's blue pixels in the about box ($about) on a screenshot:
# their number, and their bounding box.
blue() {
  e2e_geometry "$about"
  convert "$1" -crop "${GW}x${GH}+${GX}+${GY}" +repage \
    -fx 'b > 0.6 && r < 0.35 && g < 0.35' -format "$2" info:
}
# Fails unless the server still holds every request it has seen since.
still_held() {
  [ "$(closed)" -eq "$closed_before" ] || e2e_fail "the request ended $1"
}

# The place read at start is written back at the end over the 9 put there
# meanwhile.
expect_place_stored() {
  grep -q 'WordCount=7' "$work/velix.ini" ||
    { cat -A "$work/velix.ini"; e2e_fail "$1 did not store the place"; }
}

seen=0
for signal in TERM INT HUP; do
  printf '[Status]\r\nWordCount=7\r\n' >"$work/velix.ini"
  e2e_start_velix "$work"
  e2e_wait_tray_icon
  seen=$((seen + 1))
  open_about "$seen"
  # The body is trickling in; the box is open meanwhile.
  e2e_wait_window 'О программе\.\.\.' 10
  sleep 1
  printf '[Status]\r\nWordCount=9\r\n' >"$work/velix.ini"
  sent=$(now)
  kill -"$signal" "$VELIX_PID"
  e2e_wait_exit 10
  echo "SIG$signal: ended $(since "$sent") s after the signal"
  [ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC after SIG$signal"
  expect_place_stored "SIG$signal"
  [ ! -e "$work/Velix.tmp" ] || e2e_fail "Velix.tmp was left behind after SIG$signal"
done

printf '[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

# While the server holds the request: the box opens at once and fades in on
# its 1 ms timer, which needs the event loop.
settle
started=$(now)
seen=$((seen + 1))
open_about "$seen"
e2e_wait_window 'О программе\.\.\.' 10
about=$WID
echo "about box $(since "$started") s after the menu pick, the request still held"
for _ in $(seq 100); do
  [ "$(e2e_opacity "$about")" = 4294967295 ] && break
  sleep 0.1
done
[ "$(e2e_opacity "$about")" = 4294967295 ] || e2e_fail "the about box did not fade in"
e2e_screenshot "$work/box-while-held.png"
still_held "before the box had faded in"

# It repaints: the pointer over the link underlines it.
plain=$(blue "$work/box-while-held.png" '%[fx:round(mean * w * h)]')
[ "$plain" -gt 20 ] || e2e_fail "the box shows no link while the request is held"
IFS='x+' read -r lw lh lx ly <<<"$(blue "$work/box-while-held.png" '%@')"
e2e_geometry "$about"
xdotool mousemove $((GX + lx + lw / 2)) $((GY + ly + lh / 2))
underlined=$plain
for _ in $(seq 20); do
  e2e_screenshot "$work/link-while-held.png"
  underlined=$(blue "$work/link-while-held.png" '%[fx:round(mean * w * h)]')
  [ "$underlined" -gt "$plain" ] && break
  sleep 0.2
done
echo "link pixels: $plain plain, $underlined under the pointer"
[ "$underlined" -gt "$plain" ] || e2e_fail "the box did not repaint the link under the pointer"
xdotool mousemove 0 400
still_held "while the box repainted"

# The tray menu opens meanwhile, and Escape closes it again.
before=$(e2e_viewable_top_windows | sort)
xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
menu=
for _ in $(seq 100); do
  menu=$(comm -13 <(echo "$before") <(e2e_viewable_top_windows | sort) | head -n 1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || e2e_fail "the tray menu did not open while the request was held"
e2e_screenshot "$work/menu-while-held.png"
xdotool key Escape
for _ in $(seq 100); do
  xwininfo -id "$menu" 2>/dev/null | grep -q IsViewable || break
  sleep 0.1
done
xwininfo -id "$menu" 2>/dev/null | grep -q IsViewable && e2e_fail "the tray menu did not close"
still_held "while the tray menu was open"

# OK closes the box at once; the request is abandoned with it.
xdotool windowfocus --sync "$about" key Return
e2e_wait_no_window 'О программе\.\.\.' 10
for _ in $(seq 50); do [ "$(closed)" -gt "$closed_before" ] && break; sleep 0.1; done
[ "$(closed)" -gt "$closed_before" ] || e2e_fail "closing the box left the request running"
echo "box closed and request abandoned $(since "$started") s after the menu pick"
[ ! -e "$work/Velix.tmp" ] || e2e_fail "Velix.tmp was left behind by the abandoned check"
[ -z "$(e2e_window_ids Velix)" ] || e2e_fail "an error box appeared"

# Left alone, the check gives up at its overall limit; the box stays open,
# with no error box.
settle
started=$(now)
seen=$((seen + 1))
open_about "$seen"
e2e_wait_window 'О программе\.\.\.' 10
about=$WID
for _ in $(seq 600); do [ "$(closed)" -gt "$closed_before" ] && break; sleep 0.1; done
[ "$(closed)" -gt "$closed_before" ] || e2e_fail "the check did not give up"
echo "the check gave up $(since "$started") s after the menu pick"
sleep 0.5
[ ! -e "$work/Velix.tmp" ] || e2e_fail "Velix.tmp was left behind"
[ -z "$(e2e_window_ids Velix)" ] || e2e_fail "an error box appeared"
[ -n "$(e2e_window_ids 'О программе\.\.\.')" ] || e2e_fail "the about box closed by itself"
xdotool windowfocus --sync "$about" key Return
e2e_wait_no_window 'О программе\.\.\.' 10
# 1 Мой словарь, 2 Настройки, 3 Онлайн помощь, 4 О программе ..., 5 Выход
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"

printf '[Status]\r\nWordCount=7\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon
seen=$((seen + 1))
open_about "$seen"
e2e_wait_window 'О программе\.\.\.' 10
printf '[Status]\r\nWordCount=9\r\n' >"$work/velix.ini"
sent=$(now)
# "Выход" while the request runs: the box's item is greyed out and skipped,
# so "Выход" is the fourth enabled item.
e2e_menu_pick 4
e2e_wait_exit 10
echo "Выход: ended $(since "$sent") s after the menu pick"
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC after Выход"
expect_place_stored "Выход"
[ ! -e "$work/Velix.tmp" ] || e2e_fail "Velix.tmp was left behind after Выход"
echo "PASS"
