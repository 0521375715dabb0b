#!/usr/bin/env bash
# Kills a program that saves one file again and again (bench/save_loop, through
# writeFileAtomically) with SIGKILL at random moments, and checks after every
# kill that the file holds either the whole old or the whole new content, and
# that the next save removes any temporary file the killed one left:
#   bash bench/kill_trials.sh BUILD_DIR [TRIALS_PER_CASE] [ROWS] [WINDOW_MS]
# (BUILD_DIR holds bench/save_loop: configure with -DVELIX_BENCH=ON.)
# Cases: a .lofw, a CSV and a KVTML dictionary of ROWS rows (default 50000),
# each saved atomically, and, run as root, each saved in place: a folder of
# root holding a file writable for the saver, who runs as "nobody", so that
# no temporary file can be made. The kill falls at a uniformly random moment
# within WINDOW_MS (default 300) of the start of the saver's first save; the
# file is looked at once nothing the saver started runs any more.
# Prints per case: trials, kills that fell inside a save, torn files (neither
# old nor new), kills that left a temporary file, and temporary files still
# there after the next save.
set -euo pipefail
build=${1:?usage: kill_trials.sh BUILD_DIR [TRIALS_PER_CASE] [ROWS] [WINDOW_MS]}
trials=${2:-150}
rows=${3:-50000}
window_ms=${4:-300}
saver=$build/bench/save_loop
[ -x "$saver" ] || { echo "no $saver: build the target save_loop" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/velix-kills-XXXXXX")
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"

for format in lofw csv kvtml; do
    "$saver" make "$format" "$rows" "$dir/$format.old" "$dir/$format.new"
    chmod 644 "$dir/$format.old" "$dir/$format.new"
done

# A random delay in seconds, 0 to window_ms milliseconds.
random_delay() {
    awk -v ms=$(((RANDOM * 32768 + RANDOM) % (window_ms + 1))) 'BEGIN { printf "%.3f", ms / 1000 }'
}

# 1 while the saver is inside a save, else 0.
saving() {
    od -An -tu1 -N1 "$1" | tr -d ' '
}

# How many files other than the target stand in folder.
others() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name "$(basename "$2")" | wc -l
}

declare -A kills torn_files stale_files
run_case() {
    local name=$1 format=$2 mode=$3
    local folder=$dir/$name target old=$dir/$format.old new=$dir/$format.new
    local -a as=()
    mkdir "$folder"
    target=$folder/words.$format
    if [ "$mode" = inplace ]; then
        chmod 755 "$folder"
        as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    fi
    local state=$dir/$name.state during=0 torn=0 left=0 stale=0 i pid
    for ((i = 0; i < trials; i++)); do
        cp "$old" "$target"
        [ "$mode" != inplace ] || chmod 666 "$target"
        head -c 8 /dev/zero >"$state"
        chmod 666 "$state"
        # A session of its own, so that what the saver leaves running (the
        # writer of an in-place save) can be waited for.
        "${as[@]}" setsid "$saver" loop "$target" "$old" "$new" "$state" &
        pid=$!
        # The kill's moment counts from the start of the first save.
        until [ "$(saving "$state")" = 1 ] || ! kill -0 "$pid" 2>/dev/null; do :; done
        sleep "$(random_delay)"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        # (Not pgrep: an orphan that has ended stays a zombie where nothing
        # reaps it, and pgrep counts it.)
        # shellcheck disable=SC2009
        while ps -o stat= -s "$pid" | grep -qv '^Z'; do sleep 0.01; done
        [ "$(saving "$state")" != 1 ] || during=$((during + 1))
        cmp -s "$target" "$old" || cmp -s "$target" "$new" || torn=$((torn + 1))
        [ "$(others "$folder" "$target")" -eq 0 ] || left=$((left + 1))
        "${as[@]}" "$saver" once "$target" "$old"
        [ "$(others "$folder" "$target")" -eq 0 ] || stale=$((stale + 1))
        find "$folder" -mindepth 1 -maxdepth 1 ! -name "$(basename "$target")" -delete
    done
    printf '%-22s trials %4d  killed inside a save %4d  torn %3d  temp left by the kill %4d  temp left after the next save %d\n' \
        "$name" "$trials" "$during" "$torn" "$left" "$stale"
    kills[$mode]=$((${kills[$mode]:-0} + during))
    torn_files[$mode]=$((${torn_files[$mode]:-0} + torn))
    stale_files[$mode]=$((${stale_files[$mode]:-0} + stale))
}

echo "kill trials: $rows rows, kills within ${window_ms} ms of the first save's start"
for format in lofw csv kvtml; do
    run_case "atomic-$format" "$format" atomic
done
if [ "$(id -u)" -eq 0 ]; then
    for format in lofw csv kvtml; do
        run_case "in-place-$format" "$format" inplace
    done
else
    echo "in-place cases skipped: they need root (to run the saver as nobody)"
fi
for mode in atomic inplace; do
    [ -n "${kills[$mode]:-}" ] || continue
    echo "$mode: kills inside a save ${kills[$mode]}, torn files ${torn_files[$mode]}," \
        "temporary files left after the next save ${stale_files[$mode]}"
done
