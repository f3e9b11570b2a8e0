#!/bin/bash
# Parses a generated catalogue of ENTRIES members (block-numbered layout) side by side with GNU tar
# listing an archive of the same members (tar -tvR), and prints time, peak memory and the ratios.
# tar's listing is then parsed as well, as the catalogue in GNU tar's block-numbered layout that it is.
# The catalogue file and the archive are generated in WORK, never in the source tree.
#
#   compare_with_tar.sh [--entries N] [--work DIR] [--bin DIR] [--runs N]
#
# --bin names the folder holding kobrant_catalogue_generate and kobrant_catalogue_measure (default: the
# folder of this script in a build tree, else build/bench/catalogue). Needs GNU tar and GNU time
# (Debian packages tar and time).
set -euo pipefail

entries=1000000
work=""
bin=""
runs=3
while [[ $# -gt 0 ]]; do
  case "$1" in
    --entries) entries="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--entries N] [--work DIR] [--bin DIR] [--runs N]" >&2; exit 2 ;;
  esac
done

here="$(cd "$(dirname "$0")" && pwd)"
if [[ -z "$bin" ]]; then
  bin="$here/../../build/bench/catalogue"
fi
for tool in kobrant_catalogue_generate kobrant_catalogue_measure; do
  [[ -x "$bin/$tool" ]] || { echo "$0: $bin/$tool not found; build it or pass --bin" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "$0: GNU time (/usr/bin/time, Debian package time) is needed" >&2; exit 2; }

if [[ -z "$work" ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
catalogue="$work/catalogue-$entries.dir"
archive="$work/archive-$entries.tar"

echo "Generating $entries members in $work"
"$bin/kobrant_catalogue_generate" "$entries" "$catalogue" "$archive"
cat "$catalogue" "$archive" > /dev/null # both from the page cache for every run

# Best of the runs: "seconds peak_kib" of tar's whole listing.
best_tar=""
for ((run = 0; run < runs; ++run)); do
  /usr/bin/time -f "%e %M" -o "$work/tar.time" tar -tvR -f "$archive" > "$work/tar.out"
  read -r seconds kib < "$work/tar.time"
  if [[ -z "$best_tar" ]] || awk -v a="$seconds" -v b="${best_tar%% *}" 'BEGIN { exit !(a < b) }'; then
    best_tar="$seconds $kib"
  fi
done
tar_lines=$(wc -l < "$work/tar.out")
# tar's own listing is a catalogue too, in GNU tar's block-numbered layout: it is parsed as well.
gnu_catalogue="$work/tar-listing-$entries.dir"
mv "$work/tar.out" "$gnu_catalogue"

# Best of the runs of one catalogue's parse into PREFIX.out and PREFIX.time.
best_parse_of() {
  local file="$1" prefix="$2" best=""
  for ((run = 0; run < runs; ++run)); do
    /usr/bin/time -f "%e" -o "$work/parse.time" "$bin/kobrant_catalogue_measure" "$file" > "$work/parse.out"
    seconds=$(awk '$1 == "parse_seconds" { print $2 }' "$work/parse.out")
    if [[ -z "$best" ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$seconds"
      cp "$work/parse.out" "$prefix.out"
      cp "$work/parse.time" "$prefix.time"
    fi
  done
}
best_parse_of "$catalogue" "$work/best"
best_parse_of "$gnu_catalogue" "$work/gnu"

value() { awk -v key="$1" '$1 == key { print $2 }' "$work/${2:-best}.out"; }
read -r tar_seconds tar_kib <<< "$best_tar"
process_seconds=$(cat "$work/best.time")

awk -v entries="$(value entries)" -v tar_lines="$tar_lines" -v catalogue_bytes="$(stat -c %s "$catalogue")" \
    -v archive_bytes="$(stat -c %s "$archive")" -v name_bytes="$(value name_bytes)" \
    -v heap="$(value heap_bytes)" -v per_entry="$(value bytes_per_entry_beyond_names)" \
    -v parse="$(value parse_seconds)" -v process="$process_seconds" -v rss="$(value peak_rss_kib)" \
    -v tar_seconds="$tar_seconds" -v tar_kib="$tar_kib" -v gnu_parse="$(value parse_seconds gnu)" \
    -v gnu_rss="$(value peak_rss_kib gnu)" -v gnu_entries="$(value entries gnu)" 'BEGIN {
  printf "lines listed by tar          %d (the members and the end-of-archive line)\n", tar_lines
  printf "catalogue entries            %d (catalogue file %.1f MB, archive %.1f MB)\n", entries, catalogue_bytes / 1e6, archive_bytes / 1e6
  printf "tar -tvR                     %.3f s, peak RSS %.1f MB\n", tar_seconds, tar_kib / 1024
  printf "parseCatalogue               %.3f s, peak RSS %.1f MB (whole process %.2f s)\n", parse, rss / 1024, process
  printf "catalogue heap               %.1f MB, names %.1f MB\n", heap / 1048576, name_bytes / 1048576
  printf "parse of tar -tvR listing    %.3f s, peak RSS %.1f MB, %d entries\n", gnu_parse, gnu_rss / 1024, gnu_entries
  printf "parse time / tar time        %.3f (target at most 0.5)\n", (tar_seconds > 0 ? parse / tar_seconds : 0)
  printf "bytes per entry beyond names %.1f (target at most 80)\n", per_entry
}'
