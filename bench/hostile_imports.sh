#!/usr/bin/env bash
# Time and peak memory of the editor's import on hostile files, each read in a
# process of its own:
#   bash bench/hostile_imports.sh BUILD_DIR [CASE...]   (or the path of an import_probe)
# (BUILD_DIR holds bench/import_probe: configure with -DVELIX_BENCH=ON). The
# files are made in a temporary folder and removed afterwards; they need about
# 1.5 GB of disk. Each read runs under a limit of its address space,
# VELIX_HOSTILE_LIMIT_MB (8192 unless set), so that a reader without bounds
# fails there instead of taking the machine's memory.
# Prints one line per case: wall time, peak resident memory, and what the
# probe reports (the import's own time, the rows and the status, or the
# reason the file was refused).
set -euo pipefail
probe=${1:?usage: hostile_imports.sh BUILD_DIR [CASE...]}
shift
[ -d "$probe" ] && probe="$probe/bench/import_probe"
[ -x "$probe" ] || { echo "no $probe: build the target import_probe" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }
limit_mb=${VELIX_HOSTILE_LIMIT_MB:-8192}
dir=$(mktemp -d "${TMPDIR:-/tmp}/velix-imports-XXXXXX")
trap 'rm -rf "$dir"' EXIT

M=$((1000 * 1000))
# name | file | make arguments
cases=(
  "tabs-50m|tabs.tsv|tabs $((50 * M))"
  "rows-20m|rows-20m.csv|rows $((20 * M))"
  "rows-500mb|rows-500mb.csv|rows $((125 * M))"
  "cell-1mb|cell-1m.csv|cell $((1 << 20))"
  "cell-20mb|cell-20m.csv|cell $((20 << 20))"
  "cell-60mb|cell-60m.csv|cell $((60 << 20))"
  "nested-10m|nested-10m.kvtml|nested $((10 * M))"
  "open-100m|open-100m.kvtml|open $((100 * M))"
  "entity-5mb|entity-5mb.kvtml|entity 4500 $((100 * 1000))"
  "entity-50mb|entity-50mb.kvtml|entity 4500 $((1000 * 1000))"
  "names-5m|names-5m.kvtml|names $((5 * M))"
  "attributes-5m|attributes-5m.kvtml|attributes $((5 * M))"
  "cp1251-500mb|cp1251.csv|cp1251 500000 1000"
  "utf16-100k|utf16.txt|utf16 100000"
)

wanted() {
  [ $# -eq 1 ] && return 0
  local name=$1 c
  shift
  for c in "$@"; do [ "$c" = "$name" ] && return 0; done
  return 1
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name file args <<<"$entry"
  wanted "$name" "$@" || continue
  read -r kind count size <<<"$args"
  "$probe" make "$kind" "$dir/$file" "$count" ${size:+"$size"}
  bytes=$(stat -c %s "$dir/$file")
  out=$( (ulimit -v $((limit_mb * 1024)); /usr/bin/time -f 'TIME %e s, peak %M KB' \
      "$probe" read "$dir/$file") 2>&1 || true)
  printf '%-14s %7s MB  %s | %s\n' "$name" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')" \
      "$(grep '^TIME' <<<"$out" | sed 's/^TIME //')" \
      "$(grep -v '^TIME' <<<"$out" | paste -sd ';' -)"
  rm -f "$dir/$file"
done
