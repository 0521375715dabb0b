#!/usr/bin/env bash
# Figures of the running program on a virtual display with a tray host:
#   - start-up to embedded tray icon, median of N runs (default 10)
#   - resident memory of the idle program after 10 s
#   - context switches while idle between two lines, over IDLE seconds (default 60)
# Usage: bench/tray_figures.sh path/to/Velix [runs] [idle-seconds]
set -euo pipefail
velix=$(realpath "$1") runs=${2:-10} idle=${3:-60}
source "$(dirname "$0")/../tests/e2e/lib.sh"
work=$(mktemp -d)
e2e_setup "$work"
trap 'e2e_teardown; rm -rf "$work"' EXIT
e2e_install_velix "$velix" "$work"
e2e_write_dict "$work/main.lofw" "hello#привет" "cat#кошка"
# A long period, so that no line comes during the measurement.
printf '[TextOut]\r\nInterval=60\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix.ini"

times=()
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  e2e_start_velix "$work"
  until e2e_find_tray_icon; do sleep 0.005; done
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
  kill -TERM "$VELIX_PID"; e2e_wait_exit 10
  # Let the old icon leave the tray before the next run looks for one.
  while e2e_find_tray_icon; do sleep 0.01; done
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to tray icon (ms), $runs runs: ${times[*]}"
echo "median: ${sorted[$((runs / 2))]} ms"

e2e_start_velix "$work"
e2e_wait_tray_icon
sleep 10
echo "resident memory after 10 s: $(awk '/VmRSS/ {print $2, $3}' /proc/$VELIX_PID/status)"
before=$(awk '/ctxt_switches/ {s += $2} END {print s}' /proc/$VELIX_PID/task/*/status)
sleep "$idle"
after=$(awk '/ctxt_switches/ {s += $2} END {print s}' /proc/$VELIX_PID/task/*/status)
echo "context switches of all threads over ${idle} s idle: $((after - before))"
kill -TERM "$VELIX_PID"; e2e_wait_exit 10
