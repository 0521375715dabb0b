#!/usr/bin/env bash
# What learning changes in the word window, under openbox: a learned entry
# is passed over ("Не показывать выученные"), the word comes first and the
# whole line seconds later in the same window (active recall), "Цвет" swaps
# the line's colours in its first second, and no line is shown while a
# full-screen window is active, the cycle going on as if it had been.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_require wmctrl xmessage python3
e2e_start_wm

e2e_write_dict "$work/main.lofw" "cat#кошка" "dog#собака, пёс" "bird#птица"
# "cat" is learned: the top box, due in 64 days.
today=$(date +%F) due=$(date -d '+64 days' +%F)
name=$(python3 -c 'import sys
h = 0xcbf29ce484222325
for b in sys.argv[1].encode(): h = ((h ^ b) * 0x100000001b3) % 2**64
print("main-%016x.progress" % h)' "$work/main.lofw")
printf 'velix-progress 1\ndictionary\t%s\ncard\t7\t%s\t%s\t7\t0\tcat\tкошка\nend\t1\t0\n' \
  "$work/main.lofw" "$due" "$today" >"$work/$name"
printf '[TextOut]\r\nColor=clYellow\r\nBgColor=clNavy\r\nPosition=5\r\nInterval=1\r\nDelay=8\r\nBlink=1\r\n[Status]\r\nWordCount=2\r\n[Learn]\r\nHideLearned=1\r\nRecallDelay=3\r\n' >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon

e2e_wait_window En 80
line=$WID
# The first second: the background taken from the window, frame by frame.
colours=()
end=$(( $(date +%s%N) + 1300000000 ))
while [ "$(date +%s%N)" -lt "$end" ]; do
  colours+=("$(import -window "$line" -crop 1x1+2+2 -format '%[hex:p{0,0}]' info: 2>/dev/null | cut -c1-6)")
done
echo "background frames: ${colours[*]}"
# Each swap is a change of the background between two colours; the frames
# may miss one, never make one up. Afterwards the colours stay as set.
changes=$(printf '%s\n' "${colours[@]}" | uniq | wc -l)
kinds=$(printf '%s\n' "${colours[@]}" | sort -u | wc -l)
[ "$kinds" -eq 2 ] && [ "$changes" -ge 4 ] && [ "$changes" -le 7 ] ||
  e2e_fail "no three swaps of two colours in the first second"
sleep 0.5
settled=$(import -window "$line" -crop 1x1+2+2 -format '%[hex:p{0,0}]' info: 2>/dev/null | cut -c1-6)
[ "$settled" = "${colours[-1]}" ] || e2e_fail "the colours changed after the first second"
e2e_geometry "$line"; first_w=$GW
e2e_screenshot "$work/recall-word.png"
sleep 3
e2e_geometry "$line"; whole_w=$GW
e2e_screenshot "$work/recall-line.png"
echo "word alone ${first_w} px, whole line ${whole_w} px"
[ "$whole_w" -gt $((first_w + 40)) ] || e2e_fail "the line did not come in two steps"
e2e_wait_no_window En 20

# A full-screen window is active: the next period passes without a line.
xmessage -name fullscreen "full screen" &
fullscreen_pid=$!
E2E_PIDS+=("$fullscreen_pid")
e2e_wait_window fullscreen 20
wmctrl -i -a "$WID"
wmctrl -i -r "$WID" -b add,fullscreen
sleep 1
xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '%x' "$WID")" || e2e_fail "xmessage is not active"
for i in $(seq 80); do
  [ -z "$(e2e_window_ids En)" ] || { e2e_screenshot "$work/over-fullscreen.png"; e2e_fail "a line was shown over a full-screen window"; }
  sleep 1
done
# The full-screen window covers the tray: it goes before "Выход".
kill "$fullscreen_pid"
e2e_wait_no_window fullscreen 10
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
# Slot 2 ("cat") passed over, slot 3 shown, slot 4 skipped quietly: on to 5.
grep -q $'^WordCount=5\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount is not 5"; }
echo "PASS"
