#!/usr/bin/env bash
# Figures of the running program on a virtual display with a tray host:
#   - start-up to embedded tray icon, median of N runs (default 10)
#   - resident memory of the idle program after 10 s
#   - context switches while idle between two lines, over IDLE seconds (default 60)
# Given a Debian package as well, the same figures follow, in the same run on
# the same display, for the packaged usr/bin/velix unpacked with dpkg -x and
# started in installed mode by an unprivileged user (settings and dictionary
# in that user's XDG folders).
# Usage: bench/tray_figures.sh path/to/Velix [runs] [idle-seconds] [velix_*.deb]
set -euo pipefail
velix=$(realpath "$1") runs=${2:-10} idle=${3:-60} deb=${4:-}
source "$(dirname "$0")/../tests/e2e/lib.sh"
work=$(mktemp -d)
chmod 755 "$work"
e2e_setup "$work"
trap 'e2e_teardown; rm -rf "$work"' EXIT
# A long period, so that no line comes during the measurement.
settings=$'[TextOut]\r\nInterval=60\r\n[Status]\r\nWordCount=2\r\n'

e2e_install_velix "$velix" "$work"
e2e_write_dict "$work/main.lofw" "hello#привет" "cat#кошка"
printf '%s' "$settings" >"$work/velix.ini"
start_build_tree() { e2e_start_velix "$work"; }

if [ -n "$deb" ]; then
  e2e_require dpkg setpriv
  dpkg -x "$deb" "$work/root"
  user=nobody home="$work/home"
  mkdir -p "$home/.config/velix" "$home/.local/share/velix" "$home/runtime"
  printf '%s' "$settings" >"$home/.config/velix/velix.ini"
  e2e_write_dict "$home/.local/share/velix/main.lofw" "hello#привет" "cat#кошка"
  chown -R "$user:" "$home"
  chmod 700 "$home/runtime"
fi
start_installed() {
  (cd "$home" && exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- \
    env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    PATH=/usr/bin:/bin "$work/root/usr/bin/velix" >>"$work/installed.log" 2>&1) &
  VELIX_PID=$!
}

figures() {
  local label=$1 start=$2 times=() sorted i begin before after
  for i in $(seq "$runs"); do
    begin=$(date +%s%N)
    "$start"
    until e2e_find_tray_icon; do sleep 0.005; done
    times+=($(( ($(date +%s%N) - begin) / 1000000 )))
    kill -TERM "$VELIX_PID"; e2e_wait_exit 10
    # Let the old icon leave the tray before the next run looks for one.
    while e2e_find_tray_icon; do sleep 0.01; done
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "$label: start-up to tray icon (ms), $runs runs: ${times[*]}"
  echo "$label: median: ${sorted[$((runs / 2))]} ms"

  "$start"
  e2e_wait_tray_icon
  sleep 10
  echo "$label: resident memory after 10 s: $(awk '/VmRSS/ {print $2, $3}' /proc/$VELIX_PID/status)"
  before=$(awk '/ctxt_switches/ {s += $2} END {print s}' /proc/$VELIX_PID/task/*/status)
  sleep "$idle"
  after=$(awk '/ctxt_switches/ {s += $2} END {print s}' /proc/$VELIX_PID/task/*/status)
  echo "$label: context switches of all threads over ${idle} s idle: $((after - before))"
  kill -TERM "$VELIX_PID"; e2e_wait_exit 10
  while e2e_find_tray_icon; do sleep 0.01; done
}

figures "build tree" start_build_tree
if [ -n "$deb" ]; then
  figures "installed" start_installed
  [ ! -e "$work/root/usr/bin/velix.ini" ] || echo "warning: the installed binary did not run in installed mode" >&2
fi
