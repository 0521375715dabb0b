#!/usr/bin/env bash
# Velix's idle footprint against the least a Qt 6 tray program costs
# (bench/empty_tray.cpp, built here with the same compiler and build type),
# both on the same virtual display with a tray host, in alternating runs:
#   - start-up to the embedded tray icon
#   - resident memory after 10 s idle
#   - context switches of all threads (wake-ups) over IDLE seconds of idle
# Prints every run, the medians and Velix's ratios against the empty program.
# Targets: memory ratio <= 1.15, time ratio <= 1.2, no wake-ups while idle.
# Usage: bench/idle_footprint.sh path/to/Velix [runs (7)] [idle-seconds (15)]
set -euo pipefail
velix=$(realpath "$1") runs=${2:-7} idle=${3:-15}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"
work=$(mktemp -d)

# The empty program, built the way the project builds.
mkdir -p "$work/empty-src" "$work/empty-build" "$work/empty"
cp "$here/empty_tray.cpp" "$work/empty-src/"
cat >"$work/empty-src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(EmptyTray LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(EmptyTray empty_tray.cpp)
target_link_libraries(EmptyTray PRIVATE Qt6::Widgets)
CMAKE
CXX=${CXX:-clang++} cmake -S "$work/empty-src" -B "$work/empty-build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/empty-build.log" 2>&1 &&
  cmake --build "$work/empty-build" >>"$work/empty-build.log" 2>&1 ||
  { cat "$work/empty-build.log"; echo "the empty tray program did not build" >&2; exit 1; }
cp "$work/empty-build/EmptyTray" "$work/empty/"

e2e_setup "$work"
trap 'e2e_teardown; rm -rf "$work"' EXIT
mkdir -p "$work/velix"
e2e_install_velix "$velix" "$work/velix"
e2e_write_dict "$work/velix/main.lofw" "hello#привет" "cat#кошка"
# A long period, so that no line comes during the measurement.
printf '[TextOut]\r\nInterval=60\r\n[Status]\r\nWordCount=2\r\n' >"$work/velix/velix.ini"

# The icon of window class CLASS in the tray host's panel; sets ICON_ID.
find_icon() {
  local id info
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v c="\"$1\")" 'index($0, c) {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    [ "$(awk '/Width:/ {print $2}' <<<"$info")" -le 64 ] &&
      [ "$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")" -lt 40 ] &&
      grep -q IsViewable <<<"$info" && { ICON_ID=$id; return 0; }
  done
  return 1
}

switches() { awk '/ctxt_switches/ {s += $2} END {print s}' /proc/"$1"/task/*/status; }

# One run of program NAME (binary NAME in folder DIR, window class NAME);
# appends to the arrays NAME_ms, NAME_kb, NAME_sw.
measure() {
  local name=$1 dir=$2 start pid i ms kb before after
  start=$(date +%s%N)
  (cd "$dir" && exec "./$name" >"$dir/run.log" 2>&1) &
  pid=$!
  for i in $(seq 2000); do
    find_icon "$name" && break
    kill -0 "$pid" 2>/dev/null || { cat "$dir/run.log"; e2e_fail "$name ended at start"; }
    sleep 0.005
  done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  sleep 10
  kb=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  before=$(switches "$pid")
  sleep "$idle"
  after=$(switches "$pid")
  kill -TERM "$pid"; wait "$pid" || true
  # Let the old icon leave the tray before the next run looks for one.
  while find_icon "$name"; do sleep 0.01; done
  eval "${name}_ms+=($ms) ${name}_kb+=($kb) ${name}_sw+=($((after - before)))"
  printf '%-9s run %d: %5d ms to the icon, %6d kB resident, %3d context switches in %d s\n' \
    "$name" "$run" "$ms" "$kb" "$((after - before))" "$idle"
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

Velix_ms=() Velix_kb=() Velix_sw=() EmptyTray_ms=() EmptyTray_kb=() EmptyTray_sw=()
for run in $(seq "$runs"); do
  # Alternate which program goes first, so that neither always meets a warm cache.
  if [ $((run % 2)) -eq 1 ]; then
    measure Velix "$work/velix"; measure EmptyTray "$work/empty"
  else
    measure EmptyTray "$work/empty"; measure Velix "$work/velix"
  fi
done

vm=$(median "${Velix_ms[@]}") em=$(median "${EmptyTray_ms[@]}")
vk=$(median "${Velix_kb[@]}") ek=$(median "${EmptyTray_kb[@]}")
vs=$(median "${Velix_sw[@]}") es=$(median "${EmptyTray_sw[@]}")
echo "medians of $runs runs           Velix   empty   ratio (target)"
awk -v v="$vm" -v e="$em" 'BEGIN {printf "start-up to tray icon (ms) %8d %7d %7.2f (<= 1.2)\n", v, e, v / e}'
awk -v v="$vk" -v e="$ek" 'BEGIN {printf "resident after 10 s (kB)   %8d %7d %7.2f (<= 1.15)\n", v, e, v / e}'
printf 'context switches in %3d s  %8d %7d         (0)\n' "$idle" "$vs" "$es"
