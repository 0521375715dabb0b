#!/usr/bin/env bash
# The word window lands exactly at the configured place, whatever manages the
# screen, and is on top at every showing without taking the focus:
#   bare     Xvfb with a tray host and no window manager
#   openbox  the same with openbox managing the windows
#   no_output  bare, with the server's only output switched off (a headless
#            server that has none active): the screen keeps its size
#   weston   a Wayland session (weston, headless) serving X through XWayland:
#            Velix is started with WAYLAND_DISPLAY and DISPLAY and no
#            QT_QPA_PLATFORM, and must run on X to place its window
# Another window covers the corner and is raised over the word window between
# two showings; the next showing must come out above it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
velix=$1 work=$2 session=$3
rm -rf "$work"; mkdir -p "$work"
trap e2e_teardown EXIT

start_weston() {
  e2e_require weston Xwayland trayer xdotool xwininfo xprop import
  E2E_WORK=$work
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER QT_QPA_PLATFORM
  # XWayland's socket folder; Xvfb makes it too, but it may not exist yet.
  [ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
  local socket="velix-e2e-$$" i number=
  weston --backend=headless-backend.so --xwayland --width=1366 --height=768 \
         --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
  E2E_PIDS+=("$!")
  for i in $(seq 100); do
    number=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
    [ -n "$number" ] && break
    sleep 0.1
  done
  [ -n "$number" ] || { cat "$work/weston.log"; e2e_fail "weston did not start XWayland"; }
  export WAYLAND_DISPLAY=$socket DISPLAY=$number XDG_SESSION_TYPE=wayland
  # XWayland starts with its first client.
  for i in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
  xwininfo -root >/dev/null 2>&1 || e2e_fail "XWayland does not answer on $DISPLAY"
  e2e_start_tray
  # Weston places the tray host's window where it likes: the icon may be
  # anywhere, not only at the top edge.
  e2e_find_tray_icon() {
    local id info
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Velix"\)/ {print $1}'); do
      info=$(xwininfo -id "$id" 2>/dev/null) || continue
      grep -q 'IsViewable' <<<"$info" || continue
      local w h x y
      w=$(awk '/Width:/ {print $2}' <<<"$info"); h=$(awk '/Height:/ {print $2}' <<<"$info")
      x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
      y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
      if [ "$w" -le 64 ] && [ "$h" -le 64 ]; then
        TRAY_X=$((x + w / 2)) TRAY_Y=$((y + h / 2)) TRAY_ID=$id
        return 0
      fi
    done
    return 1
  }
}

case $session in
  bare) e2e_setup "$work" ;;
  no_output)
    e2e_setup "$work"
    e2e_require xrandr
    output=$(xrandr | awk '/ connected/ {print $1; exit}')
    [ -n "$output" ] || e2e_fail "the server lists no output"
    # The server answers with an error about the screen's size, yet the
    # output goes off.
    xrandr --output "$output" --off 2>/dev/null || true
    ! xrandr --listactivemonitors | grep -q "$output" || e2e_fail "the output $output is still on" ;;
  openbox)
    e2e_require openbox
    E2E_NO_TRAY=1 e2e_setup "$work"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    E2E_PIDS+=("$!")
    for i in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || e2e_fail "openbox did not start"
    e2e_start_tray ;;
  weston) start_weston ;;
  *) e2e_fail "unknown session '$session'" ;;
esac

e2e_install_velix "$velix" "$work"
e2e_write_dict "$work/main.lofw" "hello#привет" "cat#кошка"
printf '[TextOut]\r\nFont=DejaVu Sans\r\nSize=20\r\nColor=clYellow\r\nBgColor=clNavy\r\nPosition=9\r\nAlpha=70\r\nInterval=1\r\nDelay=8\r\n' >"$work/velix.ini"

# The window the user works in, over the bottom right corner, with the focus.
xmessage -geometry 1000x700+500+200 "Another window" &
E2E_PIDS+=("$!")
e2e_wait_window xmessage 20
other=$WID
xdotool windowactivate "$other" 2>/dev/null || xdotool windowfocus "$other"
sleep 0.5
# xdotool fails where the focus is on no window (PointerRoot).
current_focus() { xdotool getwindowfocus 2>/dev/null || echo none; }
focus=$(current_focus)
echo "focus on $focus, other window $other"

root_id=$(xwininfo -root | awk '/Window id:/ {print $4}')
# The child of the root window that holds WID (its frame under a window manager).
top_level() {
  local id=$1 parent
  while parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}') &&
        [ -n "$parent" ] && [ "$((parent))" -ne "$((root_id))" ]; do
    id=$parent
  done
  echo "$id"
}
# Place of a root child in the stacking order, top first (as xwininfo lists).
stack_index() {
  xwininfo -root -children | awk -v id="$(printf '0x%x' "$(($1))")" '$1 == id {print NR; exit}'
}

# XWayland serves no image of its root window.
shot() {
  if [ "$session" = weston ]; then import -window root "$1" 2>/dev/null || true; else e2e_screenshot "$1"; fi
}

check_showing() {
  local label=$1
  e2e_wait_window En 80
  sleep 0.3
  shot "$work/$label.png"
  e2e_geometry "$WID"
  echo "$label: word window ${GW}x${GH}+${GX}+${GY}"
  # What the user sees there is the line: navy, not the other window.
  if [ "$session" != weston ]; then
    local pixel
    pixel=$(convert "$work/$label.png" -crop "1x1+$((GX + 2))+$((GY + GH / 2))" -format '%[hex:p{0,0}]' info:)
    [ "${pixel:0:6}" = 000080 ] || e2e_fail "$label: the screen shows $pixel where the line should be"
  fi
  [ "$GX" -eq $((1366 - GW)) ] && [ "$GY" -eq $((768 - GH)) ] ||
    { shot "$work/misplaced.png"; e2e_fail "$label: the word window is at $GX,$GY, not in the bottom right corner"; }
  xwininfo -id "$WID" | grep -q 'Override Redirect State: yes' ||
    e2e_fail "$label: the word window is managed by the window manager"
  xprop -id "$WID" _NET_WM_WINDOW_OPACITY | grep -q "= $((178 * 0xffffffff / 255))\|= $(( (178 * 0xffffffff + 127) / 255 ))" ||
    { xprop -id "$WID" _NET_WM_WINDOW_OPACITY; e2e_fail "$label: the opacity is not 70 per cent"; }
  local word cover
  word=$(stack_index "$(top_level "$WID")") cover=$(stack_index "$(top_level "$other")")
  echo "$label: stacking word=$word other window=$cover"
  [ -n "$word" ] && [ -n "$cover" ] && [ "$word" -lt "$cover" ] ||
    { shot "$work/covered.png"; e2e_fail "$label: the word window is below the other window"; }
  [ "$(current_focus)" = "$focus" ] || e2e_fail "$label: the word window took the focus"
}

e2e_start_velix "$work"
e2e_wait_tray_icon
check_showing first
e2e_wait_no_window En 10
# The user goes back to the other window: raised over the corner again.
xdotool windowactivate "$other" 2>/dev/null || true
xdotool windowraise "$(top_level "$other")"
sleep 0.3
check_showing second

kill -0 "$VELIX_PID" || e2e_fail "Velix ended"
if [ "$session" = weston ]; then
  ! grep -qi 'wayland' "$work/velix.log" || { cat "$work/velix.log"; e2e_fail "Velix used Wayland"; }
fi
if [ "$session" = weston ] || [ "$session" = no_output ]; then
  # XWayland takes no synthetic pointer moves, and with no output Qt has no
  # screen to place the tray menu on: end Velix as a session does.
  kill -TERM "$VELIX_PID"
else
  e2e_menu_pick 5
fi
e2e_wait_exit 15
[ "$VELIX_RC" -eq 0 ] || e2e_fail "exit code $VELIX_RC"
echo "PASS"
