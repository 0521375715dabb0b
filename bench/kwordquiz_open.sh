#!/usr/bin/env bash
# KDE's KWordQuiz and Velix side by side on the same KVTML file of 100 000
# rows (written by the core's KVTML writer, as the editor exports it):
#   bash bench/kwordquiz_open.sh BUILD_DIR [ROWS] [RUNS]
# (BUILD_DIR holds bench/import_probe: configure with -DVELIX_BENCH=ON; a
# Release build for figures worth comparing.)
#
# Velix: import_probe reads the file and imports it as the editor does (the
# options guessed, the rows read: the preview's content, which Enter takes).
# KWordQuiz: started on an Xvfb display of its own, in a bus session and a
# HOME of its own, once with a KVTML file of one row and once with the big
# one; each time the script waits for its main window titled after the file
# and for the program to go idle (no processor time spent for a second), and
# takes the wall time to the window and the processor time KWordQuiz spent
# until idle. Its start-up is the same in both, so the difference is what
# the 100 000 rows cost it. Best of RUNS (3) each. Needs kwordquiz, Xvfb,
# xdotool, dbus-run-session and setsid.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: kwordquiz_open.sh BUILD_DIR [ROWS] [RUNS]}
rows=${2:-100000}
runs=${3:-3}
probe="$build/bench/import_probe"
[ -x "$probe" ] || { echo "no $probe: build the target import_probe" >&2; exit 1; }

export E2E_NO_TRAY=1
source "$here/../tests/e2e/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/velix-kwordquiz-XXXXXX")
KQ_PID=
kq_home="$work/home"
kq_processes() {
  grep -lzxF "HOME=$kq_home" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}
kq_stop() {
  if [ -n "$KQ_PID" ]; then kill -KILL -- "-$KQ_PID" 2>/dev/null || true; fi
  local pid
  for pid in $(kq_processes); do kill -KILL "$pid" 2>/dev/null || true; done
  if [ -n "$KQ_PID" ]; then wait "$KQ_PID" 2>/dev/null || true; fi
  KQ_PID=
}
trap 'kq_stop; e2e_teardown; rm -rf "$work"' EXIT
e2e_setup "$work/display"
e2e_require kwordquiz dbus-run-session setsid

"$probe" make vocabulary "$work/words.kvtml" "$rows"
"$probe" make vocabulary "$work/one.kvtml" 1
echo "file: $rows rows, $(( $(stat -c %s "$work/words.kvtml") / 1024 )) KB"

# Velix: the import's own time, best of the runs.
best=
for _ in $(seq "$runs"); do
  ms=$("$probe" read "$work/words.kvtml" | sed -n 's/^\([0-9]*\) ms.*/\1/p')
  { [ -z "$best" ] || [ "$ms" -lt "$best" ]; } && best=$ms
done
velix_ms=$best
echo "Velix: import of words.kvtml $velix_ms ms"

# Processor time of KWordQuiz's process (its own, not its bus's), in ms.
kq_cpu_ms() {
  local pid stat ticks
  pid=$(for p in $(kq_processes); do
          [ "$(cat "/proc/$p/comm" 2>/dev/null)" = kwordquiz ] && echo "$p"
        done | head -n 1)
  [ -n "$pid" ] || { echo 0; return; }
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || { echo 0; return; }
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  ticks=$(( fields[11] + fields[12] ))
  echo $(( ticks * 1000 / $(getconf CLK_TCK) ))
}

# Opens FILE in KWordQuiz; prints "WALL_MS CPU_MS".
kq_open() {
  local file=$1 name start_ns main="" cpu last=-1 still=0
  name=$(basename "$file")
  # The last run's windows gone first.
  for _ in $(seq 100); do
    [ -z "$(xdotool search --classname '^kwordquiz$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  rm -rf "$kq_home"; mkdir -p "$kq_home"
  start_ns=$(date +%s%N)
  env HOME="$kq_home" XDG_CONFIG_HOME="$kq_home/.config" XDG_DATA_HOME="$kq_home/.local/share" \
    XDG_CACHE_HOME="$kq_home/.cache" XDG_STATE_HOME="$kq_home/.local/state" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= \
    setsid dbus-run-session -- kwordquiz "$file" >"$work/kwordquiz.log" 2>&1 &
  KQ_PID=$!
  local id
  for _ in $(seq 1200); do
    for id in $(xdotool search --onlyvisible --classname '^kwordquiz$' 2>/dev/null || true); do
      [[ "$(xdotool getwindowname "$id" 2>/dev/null || true)" == "$name "*KWordQuiz ]] && main=$id
    done
    [ -n "$main" ] && break
    sleep 0.05
  done
  [ -n "$main" ] || { echo "KWordQuiz showed no window for $name" >&2; exit 1; }
  local wall=$(( ($(date +%s%N) - start_ns) / 1000000 ))
  # Idle: no processor time spent for a second.
  for _ in $(seq 600); do
    cpu=$(kq_cpu_ms)
    if [ "$cpu" -eq "$last" ]; then
      still=$((still + 1))
      [ "$still" -ge 10 ] && break
    else
      still=0
    fi
    last=$cpu
    sleep 0.1
  done
  kq_stop
  echo "$wall $cpu"
}

best_of() {
  local file=$1 wall cpu best_wall= best_cpu=
  for _ in $(seq "$runs"); do
    read -r wall cpu < <(kq_open "$file")
    echo "  $(basename "$file"): window after $wall ms, $cpu ms of processor time" >&2
    { [ -z "$best_wall" ] || [ "$wall" -lt "$best_wall" ]; } && best_wall=$wall
    { [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; } && best_cpu=$cpu
  done
  echo "$best_wall $best_cpu"
}

read -r one_wall one_cpu < <(best_of "$work/one.kvtml")
read -r big_wall big_cpu < <(best_of "$work/words.kvtml")
echo "KWordQuiz: one.kvtml (1 row): window after $one_wall ms, $one_cpu ms of processor time"
echo "KWordQuiz: words.kvtml: window after $big_wall ms, $big_cpu ms of processor time"
load_wall=$(( big_wall - one_wall ))
load_cpu=$(( big_cpu - one_cpu ))
echo "KWordQuiz: the $rows rows cost $load_wall ms to the window, $load_cpu ms of processor time"
if [ "$velix_ms" -gt 0 ]; then
  echo "ratio (KWordQuiz's processor time for the rows / Velix's import): $(( load_cpu / velix_ms ))x"
fi
