#!/usr/bin/env bash
# Time and peak memory of the word window on hostile dictionary files, each
# step in a process of its own:
#   bash bench/hostile_dicts.sh BUILD_DIR      (or the path of a dict_probe)
# (BUILD_DIR holds bench/dict_probe: configure with -DVELIX_BENCH=ON).
#   - a 2 GB sparse file, rejected by its header
#   - a valid header followed by 2 GB of zeros (a hole)
#   - dictionaries whose one entry is 1 MB and 16 MB long, loaded and shown
# Prints one line per case: wall time, peak resident memory, and what the
# probe reports (the load's and the showing's own time).
set -euo pipefail
probe=${1:?usage: hostile_dicts.sh BUILD_DIR}
[ -d "$probe" ] && probe="$probe/bench/dict_probe"
[ -x "$probe" ] || { echo "no $probe: build the target dict_probe" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/velix-hostile-XXXXXX")
trap 'rm -rf "$dir"' EXIT

"$probe" make-bad-sparse "$dir/sparse-2g.lofw" $((2 << 30))
"$probe" make-zeros "$dir/zeros-2g.lofw" $((2 << 30))
"$probe" make-entry "$dir/entry-1m.lofw" $((1 << 20))
"$probe" make-entry "$dir/entry-16m.lofw" $((16 << 20))

measure() {
    local name=$1 mode=$2 file=$3 out
    out=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -f 'TIME %e s, peak %M KB' "$probe" "$mode" "$file" 2>&1)
    printf '%-34s %s | %s\n' "$name" "$(grep '^TIME' <<<"$out" | sed 's/^TIME //')" \
        "$(grep -v '^TIME' <<<"$out" | grep -v '^QStandardPaths' | paste -sd ';' -)"
}

measure "2 GB sparse, bad header (load)" load "$dir/sparse-2g.lofw"
measure "header + 2 GB zeros (load)" load "$dir/zeros-2g.lofw"
measure "baseline: no file (show)" show "$dir/none.lofw"
measure "1 MB entry (load + show)" show "$dir/entry-1m.lofw"
measure "16 MB entry (load + show)" show "$dir/entry-16m.lofw"
