#!/usr/bin/env bash
# Scaffolding for driving the real Velix on a virtual X display with a tray
# host. Source it, then:
#   e2e_begin VELIX WORKDIR  a fresh WORKDIR, display and tray, the binary
#                            installed there, teardown at exit
#   e2e_geometry WID         sets GW GH (size) and GX GY (absolute place)
#   e2e_check_dialog WID W H LABEL   a dialog opened from the tray: W x H,
#                            centred, faded in to opaque, a task-bar button of
#                            its own; sets DIALOG_PROPS (its size hints)
#   e2e_keymap KEYSYM...     puts keysyms (Cyrillic_ya, …) on unused keycodes, so
#                            that xdotool types them without remapping a key
#                            for each character (which races with the client)
#   e2e_setup WORKDIR        Xvfb (1366x768) + trayer; exports DISPLAY
#                            (E2E_NO_TRAY=1: no tray host; e2e_start_tray later)
#   e2e_write_dict FILE WORD#TRANSLATION...   writes a .lofw dictionary
#   e2e_read_dict FILE       prints the decoded lines of a .lofw file
#   e2e_expect_dict FILE EXPECTED WHAT   waits up to 5 s for FILE to be
#                            written, then fails with WHAT unless it decodes
#                            to EXPECTED
#   e2e_install_velix BIN WORKDIR   copies the binary into WORKDIR
#   e2e_start_velix WORKDIR  starts WORKDIR/Velix there (cwd = WORKDIR);
#                            sets VELIX_PID; output in WORKDIR/velix.log
#   e2e_wait_tray_icon       waits until the icon is embedded; sets TRAY_X/TRAY_Y
#   e2e_tray_icon_count      prints how many icons of Velix the tray holds
#   e2e_menu_pick K          right-clicks the icon and picks the K-th enabled
#                            visible menu item from "Мой словарь" down (1-based)
#   e2e_learning_pick K      the same from the top: 1 "Проверка", 2 "Статистика"
#   e2e_wait_window NAME [SECONDS]  waits for a mapped window titled NAME; sets WID
#   e2e_wait_no_window NAME [SECONDS]
#   e2e_wait_exit [SECONDS]  waits for Velix to end; sets VELIX_RC
#   e2e_screenshot FILE
#   e2e_start_wm             starts openbox as the window manager and waits
#                            until it manages the screen
#   e2e_opacity WID          prints the window's _NET_WM_WINDOW_OPACITY (0..
#                            4294967295; 4294967295 when it has none)
#   e2e_throttle PAUSE_MS RUN_MS   a slow machine: Velix is stopped for
#                            PAUSE_MS and let run for RUN_MS, over and over,
#                            until e2e_unthrottle
#   e2e_teardown             ends everything started here
#   e2e_fail MESSAGE         prints, tears down and exits 1
# Every missing tool is an error: a test that cannot run fails.

E2E_PIDS=()

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${E2E_WORK:-}" ] && [ -f "$E2E_WORK/velix.log" ]; then
    echo "--- velix.log" >&2; tail -n 30 "$E2E_WORK/velix.log" >&2
  fi
  e2e_teardown
  exit 1
}

e2e_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || e2e_fail "required tool '$tool' is not installed"
  done
}

e2e_setup() {
  E2E_WORK=$1
  mkdir -p "$E2E_WORK"
  e2e_require Xvfb trayer xdotool xwininfo xprop import
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
  export QT_QPA_PLATFORM=xcb

  # A display number of our own, well away from the usual ones; another server
  # that starts at the same moment can still take it, so check and retry.
  local number attempt xvfb i
  for attempt in $(seq 20); do
    number=$((100 + RANDOM % 800))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    # -noreset: by default the server resets when its last client leaves, and
    # a client connecting just then (the tray host after our probe) is refused.
    Xvfb ":$number" -screen 0 1366x768x24 -nolisten tcp -noreset >"$E2E_WORK/xvfb.log" 2>&1 &
    xvfb=$!
    for i in $(seq 100); do
      kill -0 "$xvfb" 2>/dev/null || break
      DISPLAY=":$number" xwininfo -root >/dev/null 2>&1 && break
      sleep 0.05
    done
    sleep 0.2
    if kill -0 "$xvfb" 2>/dev/null && DISPLAY=":$number" xwininfo -root >/dev/null 2>&1; then
      E2E_PIDS+=("$xvfb")
      export DISPLAY=":$number"
      break
    fi
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    number=
  done
  [ -n "$number" ] || e2e_fail "Xvfb did not start"

  [ "${E2E_NO_TRAY:-0}" = 1 ] || e2e_start_tray
}

e2e_start_tray() {
  local attempt i tray
  for attempt in 1 2 3; do
    trayer --edge top --align right --widthtype request --height 24 --transparent false \
           --expand true >"$E2E_WORK/trayer.log" 2>&1 &
    tray=$!
    for i in $(seq 100); do
      if xwininfo -root -tree 2>/dev/null | grep -q '"panel"'; then
        E2E_PIDS+=("$tray")
        return 0
      fi
      kill -0 "$tray" 2>/dev/null || break
      sleep 0.1
    done
    kill "$tray" 2>/dev/null; wait "$tray" 2>/dev/null
  done
  e2e_fail "the tray host did not come up"
}

# The .lofw scramble: every byte plus 0x5A, lines ended by LF CR.
e2e_write_dict() {
  local file=$1; shift
  { printf 'Velix higher 1.6\n\r\n\r$\n\r'; local entry; for entry in "$@"; do printf '%s\n\r' "$entry"; done; } |
    perl -0777 -pe 's/(.)/chr((ord($1)+0x5A)%256)/gse' >"$file"
}

e2e_read_dict() {
  perl -0777 -pe 's/(.)/chr((ord($1)-0x5A)%256)/gse' <"$1" | tr -d '\r'
}

e2e_expect_dict() {
  local file=$1 expected=$2 what=$3 i actual
  for i in $(seq 50); do [ -s "$file" ] && break; sleep 0.1; done
  [ -s "$file" ] || { ls -la "$(dirname "$file")" >&2; e2e_fail "no $(basename "$file") was written"; }
  actual=$(e2e_read_dict "$file"; printf x)
  [ "$actual" = "${expected}x" ] || { e2e_read_dict "$file" | od -c | head >&2; e2e_fail "$what"; }
}

e2e_keymap() {
  e2e_require xmodmap
  local codes sym i=0
  codes=($(xmodmap -pke | awk 'NF == 3 && $2 > 8 {print $2}'))
  [ ${#codes[@]} -ge $# ] || e2e_fail "not enough unused keycodes for $# keysyms"
  for sym in "$@"; do
    xmodmap -e "keycode ${codes[$i]} = $sym"
    i=$((i + 1))
  done
}

e2e_begin() {
  rm -rf "$2"; mkdir -p "$2"
  e2e_setup "$2"
  trap e2e_teardown EXIT
  e2e_install_velix "$1" "$2"
}

e2e_geometry() {
  local info
  info=$(xwininfo -id "$1") || e2e_fail "no window $1"
  GW=$(awk '/Width:/ {print $2}' <<<"$info"); GH=$(awk '/Height:/ {print $2}' <<<"$info")
  GX=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  GY=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
}

e2e_check_dialog() {
  local id=$1 want_w=$2 want_h=$3 label=$4
  e2e_geometry "$id"
  echo "$label ${GW}x${GH}+${GX}+${GY}"
  [ "$GW" -eq "$want_w" ] && [ "$GH" -eq "$want_h" ] ||
    e2e_fail "the $label is ${GW}x${GH}, not ${want_w}x${want_h}"
  # The client area centred on the work area (the screen, where no window
  # manager names a work area), to the pixel that an odd size leaves over.
  local area cx cy cw ch
  area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r cx cy cw ch _ <<<"${area:-0,0,1366,768}"
  local dx=$(( 2 * GX + GW - 2 * cx - cw )) dy=$(( 2 * GY + GH - 2 * cy - ch ))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] ||
    e2e_fail "the $label is not centred on ${cw}x${ch}+${cx}+${cy} (off by $dx,$dy half-pixels)"
  xprop -id "$id" _NET_WM_WINDOW_OPACITY | grep -q '= 4294967295' ||
    { xprop -id "$id" _NET_WM_WINDOW_OPACITY; e2e_fail "the $label did not fade in to opaque"; }
  # A task-bar button of its own: an ordinary top-level window, transient for
  # nothing and not kept out of the task bar.
  DIALOG_PROPS=$(xprop -id "$id" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_NORMAL_HINTS)
  grep -q 'WM_TRANSIENT_FOR:  not found' <<<"$DIALOG_PROPS" &&
    grep -q '_NET_WM_WINDOW_TYPE_NORMAL' <<<"$DIALOG_PROPS" && ! grep -q 'SKIP_TASKBAR' <<<"$DIALOG_PROPS" ||
    { echo "$DIALOG_PROPS"; e2e_fail "the $label has no task-bar button of its own"; }
}

e2e_install_velix() {
  cp "$1" "$2/Velix"
}

e2e_start_velix() {
  (cd "$1" && exec ./Velix >"$1/velix.log" 2>&1) &
  VELIX_PID=$!
}

# The icon is a small window of class "Velix" inside trayer's panel. Prints
# "id x y" (its centre) for each.
e2e_tray_icons() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Velix"\)/ && /22x22|[0-9]+x[0-9]+/ {print $1}'); do
    local info
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    local w h x y
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    # The tray icon sits in the panel at the top edge and is small.
    if [ "$w" -le 64 ] && [ "$h" -le 64 ] && [ "$y" -lt 40 ] && grep -q 'IsViewable' <<<"$info"; then
      echo "$id $((x + w / 2)) $((y + h / 2))"
    fi
  done
}

e2e_find_tray_icon() {
  local first
  first=$(e2e_tray_icons | head -n 1)
  [ -n "$first" ] || return 1
  read -r TRAY_ID TRAY_X TRAY_Y <<<"$first"
}

e2e_tray_icon_count() {
  e2e_tray_icons | wc -l
}

e2e_wait_tray_icon() {
  local i
  for i in $(seq 150); do
    e2e_find_tray_icon && return 0
    kill -0 "$VELIX_PID" 2>/dev/null || e2e_fail "Velix ended before its icon appeared"
    sleep 0.1
  done
  e2e_fail "the tray icon did not appear"
}

# Viewable windows straight under the root, one id a line: a popup menu is
# one of them, whoever draws it (Velix itself on an XEmbed tray, the panel on
# a StatusNotifier host). An awk pattern narrows them down.
e2e_viewable_top_windows() {
  xwininfo -root -children 2>/dev/null | awk "/^ +0x/ && ${1:-1} {print \$1}" |
    while read -r id; do
      if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then echo "$id"; fi
    done
}

# Those of Velix (class "Velix"; the instance is the binary's name: "velix"
# when installed).
e2e_viewable_velix_windows() {
  e2e_viewable_top_windows '/\("[^"]*" "Velix"\)/'
}

# e2e_menu_pick k: the k-th enabled item from "Мой словарь" down (1 Мой
# словарь, 2 Настройки, ...); "Проверка" and "Статистика" above it are
# e2e_learning_pick 1 and 2.
e2e_menu_pick() {
  e2e_menu_pick_from_top $(($1 + E2E_LEARNING_ITEMS))
}

e2e_learning_pick() {
  e2e_menu_pick_from_top "$1"
}

# Enabled items above "Мой словарь": "Проверка" and "Статистика" (one of them
# greyed while its window is open: lower it to 1 then).
E2E_LEARNING_ITEMS=2

e2e_menu_pick_from_top() {
  local k=$1 i before
  # No Escape first: it would go to an open dialog and close it.
  before=$(e2e_viewable_top_windows | sort)
  xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
  # Wait for the popup to be mapped: on a loaded machine a fixed pause was
  # sometimes too short, and the keys went nowhere. The keyboard grab follows
  # the map at once.
  for i in $(seq 100); do
    [ -n "$(comm -13 <(echo "$before") <(e2e_viewable_top_windows | sort))" ] && break
    sleep 0.1
  done
  sleep 0.3
  for i in $(seq "$k"); do xdotool key Down; done
  xdotool key Return
}

# Picks the tray menu's k-th enabled item and waits for the dialog it opens,
# named name, and for its fade-in; sets WID.
e2e_open_dialog() {
  local k=$1 name=$2
  e2e_menu_pick "$k"
  e2e_wait_window "$name" 20
  sleep 1 # the fade-in takes a few dozen ticks
}

# In the editor window editor: "Открыть" (Ctrl+O), file typed into the file
# dialog and accepted; returns once the file dialog has gone.
e2e_editor_open_file() {
  local editor=$1 file=$2 open
  xdotool windowfocus --sync "$editor" 2>/dev/null || true
  xdotool key ctrl+o
  e2e_wait_window 'Открыть словарь' 20
  open=$WID
  sleep 0.5
  xdotool windowfocus --sync "$open" 2>/dev/null || true
  xdotool type --delay 20 "$file"
  sleep 0.3
  xdotool key Return
  e2e_wait_no_window 'Открыть словарь' 10
}

e2e_window_ids() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

e2e_wait_window() {
  local name=$1 seconds=${2:-20} i
  for i in $(seq $((seconds * 10))); do
    WID=$(e2e_window_ids "$name" | head -n 1)
    [ -n "$WID" ] && return 0
    if [ -n "${VELIX_PID:-}" ] && ! kill -0 "$VELIX_PID" 2>/dev/null; then
      local rc=0
      wait "$VELIX_PID" 2>/dev/null || rc=$?
      e2e_fail "Velix ended (exit status $rc) before a window '$name' appeared"
    fi
    sleep 0.1
  done
  echo "--- windows on $DISPLAY" >&2
  xwininfo -root -tree 2>/dev/null | grep -v '(has no name)' | head -n 40 >&2 || true
  e2e_fail "no window '$name' appeared within ${seconds}s"
}

e2e_wait_no_window() {
  local name=$1 seconds=${2:-20} i
  for i in $(seq $((seconds * 10))); do
    [ -z "$(e2e_window_ids "$name")" ] && return 0
    sleep 0.1
  done
  e2e_fail "window '$name' was still there after ${seconds}s"
}

e2e_wait_exit() {
  local seconds=${1:-20} i
  for i in $(seq $((seconds * 10))); do
    if ! kill -0 "$VELIX_PID" 2>/dev/null; then
      VELIX_RC=0
      wait "$VELIX_PID" || VELIX_RC=$?
      VELIX_PID=
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "Velix did not end within ${seconds}s"
}

e2e_screenshot() {
  import -window root "$1" || e2e_fail "screenshot failed"
}

e2e_start_wm() {
  e2e_require openbox
  openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
  E2E_PIDS+=("$!")
  local i
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  e2e_fail "openbox did not come up"
}

e2e_opacity() {
  local value
  value=$(xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null | sed -n 's/.*= *//p')
  echo "${value:-4294967295}"
}

e2e_throttle() {
  e2e_require perl
  perl -MTime::HiRes=usleep -e '
    my ($pid, $pause, $run) = @ARGV;
    $SIG{TERM} = sub { kill "CONT", $pid; exit 0 };
    while (kill 0, $pid) {
      kill "STOP", $pid; usleep($pause * 1000);
      kill "CONT", $pid; usleep($run * 1000);
    }' "$VELIX_PID" "$1" "$2" &
  E2E_THROTTLE=$!
  E2E_PIDS+=("$E2E_THROTTLE")
}

e2e_unthrottle() {
  [ -n "${E2E_THROTTLE:-}" ] || return 0
  kill "$E2E_THROTTLE" 2>/dev/null || true
  wait "$E2E_THROTTLE" 2>/dev/null || true
  E2E_THROTTLE=
  kill -CONT "$VELIX_PID" 2>/dev/null || true
}

e2e_teardown() {
  e2e_unthrottle
  if [ -n "${VELIX_PID:-}" ]; then kill -KILL "$VELIX_PID" 2>/dev/null || true; fi
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  E2E_PIDS=()
  [ -n "${XDG_RUNTIME_DIR:-}" ] && rm -rf "$XDG_RUNTIME_DIR"
}
