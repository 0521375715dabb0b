#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture: Velix on a desktop of its
# own (a virtual display with openbox as the window manager, a tint2 panel
# with a task list, a notification area and a clock, a plain background),
# showing a line of a demonstration dictionary at the bottom right and its
# tray menu opened.
#   docs/make-screenshot.sh [VELIX_BINARY] [OUTPUT_PNG]
# The binary defaults to build-test/Velix (bash scripts/test builds it). A
# word comes after the shortest period the settings allow, one minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
velix=${1:-$root/build-test/Velix}
out=${2:-$root/docs/screenshot.png}
[ -x "$velix" ] || { echo "no Velix binary at $velix (build it first: bash scripts/test)" >&2; exit 1; }
source "$root/tests/e2e/lib.sh"
e2e_require tint2 xsetroot convert

work=$(mktemp -d)
cleanup() { e2e_teardown; rm -rf "$work"; }
trap cleanup EXIT
E2E_NO_TRAY=1 e2e_setup "$work"
xsetroot -solid '#3b6e8f'
e2e_start_wm

# A panel along the top edge: windows, notification area, clock.
cat >"$work/tint2rc" <<'EOF'
# Backgrounds 1 (the panel) and 2 (a task), before their users.
rounded = 0
border_width = 0
background_color = #1e2329 100
border_color = #1e2329 0
rounded = 2
border_width = 0
background_color = #3a4350 100
border_color = #3a4350 0
panel_items = TSC
panel_position = top center horizontal
panel_size = 100% 28
panel_margin = 0 0
panel_padding = 4 2 4
panel_background_id = 1
wm_menu = 0
panel_layer = top
strut_policy = follow_size
taskbar_mode = single_desktop
taskbar_padding = 2 2 4
taskbar_background_id = 0
task_background_id = 2
task_active_background_id = 2
task_maximum_size = 180 24
task_padding = 6 2 4
task_font = DejaVu Sans 9
task_font_color = #e6e6e6 100
systray_padding = 4 2 6
systray_background_id = 0
systray_icon_size = 22
time1_format = %H:%M
clock_font_color = #e6e6e6 100
time1_font = DejaVu Sans Bold 10
clock_padding = 8 0
EOF
tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
E2E_PIDS+=("$!")
for i in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"tint2"' && break
  sleep 0.1
done

# A demonstration dictionary and settings: a large line at the bottom right
# that stays while the picture is taken.
e2e_install_velix "$velix" "$work"
e2e_write_dict "$work/main.lofw" "to remember#помнить" "a journey#путешествие" "brave#смелый"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nSize=22\r\nInterval=1\r\nDelay=300\r\nPosition=9\r\n[General]\r\nDic=main.lofw\r\n' \
  >"$work/velix.ini"
e2e_start_velix "$work"
e2e_wait_tray_icon
echo "tray icon at $TRAY_X,$TRAY_Y; waiting for the first word (one minute)"
e2e_wait_window En 90
sleep 1

# Open the tray menu and leave it open for the picture.
xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
for i in $(seq 50); do
  [ "$(e2e_viewable_velix_windows | wc -l)" -ge 2 ] && break
  sleep 0.1
done
xdotool key Down Down
sleep 0.5
import -window root "$work/raw.png"
xdotool key Escape
# Flat colours: a small palette keeps the file small.
convert "$work/raw.png" -dither None -colors 96 "PNG8:$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
