#!/usr/bin/env bash
# Reads the dialogs' fade as the X server receives it: every opacity step must
# arrive at its tick, in order, with nothing held back and no 0 before the
# close.
#
#   fade_opacity.sh <fade_probe> <artifact dir>
#
# Runs on its own Xvfb. Each probe run is spied with xprop -spy, which prints
# _NET_WM_WINDOW_OPACITY once when it starts (the value the window was created
# with) and then reads it once per change notice. With a 150 ms tick xprop
# reads each value before the next one arrives (with room for a loaded
# machine), so the printed list is the exact list of writes; a write held in
# the client and sent together with later ones shows up as a repeated later
# value. Runs with the real 1 ms tick check the order, the start at 5, the 255
# at the end of the fade-in (the probe pauses there) and that no 0 arrives.
set -u

probe=${1:?usage: fade_opacity.sh <fade_probe> <artifact dir>}
artifacts=${2:?usage: fade_opacity.sh <fade_probe> <artifact dir>}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xprop; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (needed for this test)"
done
[ -x "$probe" ] || fail "probe $probe is not executable"

mkdir -p "$artifacts" || fail "cannot create $artifacts"
work=$(mktemp -d) || fail "mktemp"
xvfb_pid=""
cleanup() {
    exec 3>&- 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number: Xvfb picks it and writes it to the given descriptor.
Xvfb -displayfd 4 -screen 0 1366x768x24 -nolisten tcp -noreset 4>"$work/display" 2>"$artifacts/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start (see $artifacts/xvfb.log)"
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# 0x01010101 per step: _NET_WM_WINDOW_OPACITY is alpha/255 of 0xffffffff.
to_alpha() {
    awk -F' = ' '/_NET_WM_WINDOW_OPACITY\(CARDINAL\)/ {
        v = $2 + 0
        if (v % 16843009 != 0) { print "bad:" v; next }
        print v / 16843009
    }' "$1"
}

seq_down() { seq "$1" -10 "$2" | tr '\n' ' '; }

# run_probe <mode> <intervalMs> <name>: leaves the alpha values in $work/<name>.alpha
run_probe() {
    local mode=$1 interval=$2 name=$3
    local fifo="$work/$name.go" out="$artifacts/$name.probe.txt" spy="$artifacts/$name.xprop.txt"
    mkfifo "$fifo"
    "$probe" "$mode" "$interval" <"$fifo" >"$out" 2>"$artifacts/$name.probe.err" &
    local probe_pid=$!
    exec 3>"$fifo"
    local win=""
    for _ in $(seq 100); do
        win=$(head -n1 "$out" 2>/dev/null)
        [ -n "$win" ] && break
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.05
    done
    [[ "$win" =~ ^0x[0-9a-f]+$ ]] || fail "$name: probe gave no window id (see $artifacts/$name.probe.err)"
    xprop -spy -id "$win" _NET_WM_WINDOW_OPACITY >"$spy" 2>"$artifacts/$name.xprop.err" &
    local spy_pid=$!
    for _ in $(seq 100); do
        [ -s "$spy" ] && break
        sleep 0.05
    done
    [ -s "$spy" ] || fail "$name: xprop printed nothing"
    echo go >&3
    exec 3>&-
    local status=0
    # The probe closes itself; 30 s is far beyond any fade.
    for _ in $(seq 300); do
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$probe_pid" 2>/dev/null; then
        kill "$probe_pid"
        wait "$probe_pid"
        kill "$spy_pid" 2>/dev/null
        wait "$spy_pid" 2>/dev/null
        fail "$name: the dialog did not close by itself"
    fi
    wait "$probe_pid" || status=$?
    sleep 0.3
    kill "$spy_pid" 2>/dev/null
    wait "$spy_pid" 2>/dev/null
    [ "$status" -eq 0 ] || fail "$name: probe exited with $status"
    grep -q '^closed$' "$out" || fail "$name: probe did not report the close"
    to_alpha "$spy" | tr '\n' ' ' | sed 's/ $//' >"$work/$name.alpha"
    echo "$name: $(sed -n '3p' "$out")"
}

fade_in="5 $(seq 5 10 255 | tr '\n' ' ')"
check_exact() {
    local name=$1 expected=$2
    local got
    got=$(cat "$work/$name.alpha")
    expected=$(echo "$expected" | tr -s ' ' | sed 's/ $//')
    if [ "$got" != "$expected" ]; then
        echo "expected: $expected" >&2
        echo "got:      $got" >&2
        fail "$name: the server saw another opacity sequence"
    fi
    echo "$name: $(echo "$got" | wc -w) values as expected"
}

run_probe ok 150 ok150
check_exact ok150 "$fade_in $(seq_down 255 5)"
run_probe close 150 close150
check_exact close150 "$fade_in $(seq_down 250 10)"

# The real 1 ms tick: xprop lags behind, so it may skip values; those it
# reads must still come in the written order.
check_order() {
    local name=$1 expected=$2
    awk -v got="$(cat "$work/$name.alpha")" -v want="$expected" 'BEGIN {
        n = split(got, g, " "); m = split(want, w, " ")
        j = 1; saw255 = 0
        for (i = 1; i <= n; i++) {
            if (g[i] == 0 || g[i] ~ /bad/) { print "forbidden value " g[i]; exit 1 }
            if (g[i] == 255) saw255 = 1
            # a repeated read of one value is allowed; otherwise move forward
            if (i > 1 && g[i] == g[i-1]) continue
            while (j <= m && w[j] != g[i]) j++
            if (j > m) { print "value " g[i] " out of order"; exit 1 }
            j++
        }
        if (g[1] != 5) { print "window not created at 5"; exit 1 }
        if (!saw255) { print "255 never seen"; exit 1 }
    }' || fail "$name: $(cat "$work/$name.alpha")"
    echo "$name: $(echo "$(cat "$work/$name.alpha")" | wc -w) values seen, in order"
}
run_probe ok 1 ok1
check_order ok1 "$fade_in $(seq_down 255 5)"
run_probe close 1 close1
check_order close1 "$fade_in $(seq_down 250 10)"
echo PASS
