#!/usr/bin/env bash
# Load time and memory of the word window's list for large dictionaries, each
# load in a process of its own:
#   bash bench/word_list_size.sh BUILD_DIR     (or the path of a dict_probe)
# (BUILD_DIR holds bench/dict_probe: configure with -DVELIX_BENCH=ON).
# For 100 000 and 1 000 000 entries of about 45 bytes (a Latin word, a
# Cyrillic translation), prints the list's own bytes (one buffer of lines and
# one offset a line), the resident memory after the load and the peak, beside
# the same lines held one std::string each, and a load of nothing as the
# process's own baseline.
set -euo pipefail
probe=${1:?usage: word_list_size.sh BUILD_DIR}
[ -d "$probe" ] && probe="$probe/bench/dict_probe"
[ -x "$probe" ] || { echo "no $probe: build the target dict_probe" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/velix-list-XXXXXX")
trap 'rm -rf "$dir"' EXIT

measure() {
    local name=$1 mode=$2 file=$3 out
    out=$(/usr/bin/time -f 'TIME %e s, peak %M KB' "$probe" "$mode" "$file" 2>&1)
    printf '%-36s %s | %s\n' "$name" "$(grep '^TIME' <<<"$out" | sed 's/^TIME //')" \
        "$(grep -v '^TIME' <<<"$out" | paste -sd ';' -)"
}

measure "baseline: no file" load "$dir/none.lofw"
for count in 100000 1000000; do
    "$probe" make-entries "$dir/$count.lofw" "$count"
    echo "$count entries: file $(( $(stat -c %s "$dir/$count.lofw") / 1024 )) KB"
    measure "  one buffer + offsets" load "$dir/$count.lofw"
    measure "  one std::string per line" load-strings "$dir/$count.lofw"
done
