#!/usr/bin/env bash
# The real Velix in a folder of its own: icon in the tray, the menu's visible
# items, the word window at the configured place after one minute, "Выход"
# with exit code 0 and the place reached stored.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2
e2e_begin "$velix" "$work"
e2e_write_dict "$work/main.lofw" "hello#привет" "cat#кошка" "dog#собака"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nSize=20\r\nColor=clYellow\r\nBgColor=clNavy\r\nPosition=5\r\nAlpha=70\r\nInterval=1\r\nDelay=30\r\n\r\n[Status]\r\nWordCount=3\r\n' >"$work/velix.ini"
started=$(date +%s)
e2e_start_velix "$work"
e2e_wait_tray_icon
echo "icon embedded at $TRAY_X,$TRAY_Y"

# Nothing is shown at start.
[ -z "$(e2e_window_ids En)" ] || e2e_fail "the word window is visible at start"

# The menu: its visible items, in a popup beside the icon.
xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
sleep 0.8
menu=$(xwininfo -root -tree | awk '/"Velix": \("Velix" "Velix"\)/ && $0 !~ /22x22/ {print $1}' | head -n 1)
[ -n "$menu" ] || e2e_fail "no menu appeared"
menu_h=$(xwininfo -id "$menu" | awk '/Height:/ {print $2}')
e2e_screenshot "$work/menu.png"
xdotool key Escape
# Five commands and two separators: well above five item heights.
[ "$menu_h" -gt 90 ] || e2e_fail "the menu is only $menu_h pixels high"

# The first line comes one minute after the start, centred (code 5).
e2e_wait_window En 80
shown=$(( $(date +%s) - started ))
echo "word window after ${shown}s"
[ "$shown" -ge 59 ] || e2e_fail "the first line came after ${shown}s, before the period"
sleep 0.5
e2e_geometry "$WID"; w=$GW h=$GH x=$GX y=$GY
echo "word window ${w}x${h}+${x}+${y}"
[ "$x" -eq $((683 - w / 2)) ] || e2e_fail "left edge $x, expected $((683 - w / 2))"
[ "$y" -eq $((384 - h / 2)) ] || e2e_fail "top edge $y, expected $((384 - h / 2))"
# 20 points on a 96 dpi screen: a line well above 20 pixels, and " cat - кошка " is wide.
[ "$h" -ge 24 ] && [ "$h" -le 60 ] || e2e_fail "height $h does not fit a 20 point line"
[ "$w" -ge 100 ] || e2e_fail "width $w is too small for the line"
xprop -id "$WID" _NET_WM_WINDOW_OPACITY | grep -q "= $((178 * 0xffffffff / 255))\|= $(( (178 * 0xffffffff + 127) / 255 ))" ||
  { xprop -id "$WID" _NET_WM_WINDOW_OPACITY; e2e_fail "the opacity is not 70 per cent"; }
xprop -id "$WID" _NET_WM_STATE | grep -q '_NET_WM_STATE_SKIP_TASKBAR' ||
  { xprop -id "$WID" _NET_WM_STATE; e2e_fail "the word window is not kept out of the task bar"; }
e2e_screenshot "$work/word-window.png"
# The line shown is yellow on navy: sample the middle of the window.
pixel=$(convert "$work/word-window.png" -crop "1x1+$((x + 3))+$((y + h / 2))" -format '%[hex:p{0,0}]' info:)
[ "${pixel:0:6}" = "000080" ] || e2e_fail "background pixel is $pixel, expected navy"

# "Выход" is the fifth command.
e2e_menu_pick 5
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
grep -q $'^WordCount=4\r$' "$work/velix.ini" || { cat -A "$work/velix.ini"; e2e_fail "WordCount is not 4"; }
echo "PASS"
