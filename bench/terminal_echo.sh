#!/bin/sh
# Key echo, zpaprg against GNU nano, side by side: in the editor (zpaprg: main
# menu 3, text menu "Text"; nano: an empty file) a line of 59 characters is
# typed, Enter, and the line again, one key at a time once the program has
# been quiet for 30 ms; a key's figure is the time from writing it to the
# first byte of the answer. The two run in turn, RUNS pairs; the ratio of the
# medians is taken pair by pair, the percentiles over all keys of all runs.
#
#   sh bench/terminal_echo.sh [RUNS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
runs=${1:-25}
command -v nano >/dev/null 2>&1 || { echo "terminal_echo: nano is not installed (apt-get install nano)" >&2; exit 1; }
c++ -O2 -std=c++20 -o "$work/terminal_pty" "$here/terminal_pty.cpp" -lutil
line='Sehr geehrte Damen und Herren, vielen Dank für Ihren Brief.'
# The milliseconds of each answered key of one run, one a line.
keys() { awk 'NF == 3 && $2 > 0 {print $3}'; }
: > "$work/za"; : > "$work/na"; : > "$work/zmed"; : > "$work/nmed"; : > "$work/r"
for i in $(seq "$runs"); do
  (cd "$work/demo" && "$work/terminal_pty" --quiet 30 --setup 3 --setup '\r' --setup '\r' --type "$line\r$line" -- "$zpaprg") |
    keys > "$work/z1"
  "$work/terminal_pty" --quiet 30 --type "$line\r$line" --quit '\x18n' -- nano --ignorercfiles "$work/empty.txt" | keys > "$work/n1"
  cat "$work/z1" >> "$work/za"; cat "$work/n1" >> "$work/na"
  z=$(median "$work/z1"); n=$(median "$work/n1")
  echo "$z" >> "$work/zmed"; echo "$n" >> "$work/nmed"; ratio "$z" "$n" >> "$work/r"; echo >> "$work/r"
done
echo "key echo, ms from the key to the first byte of the answer ($runs pairs, $(wc -l < "$work/za") and $(wc -l < "$work/na") keys, $(nano --version | head -n 1 | sed 's/^ *//'); $(uptime | sed 's/.*load/load/'))"
for p in zpaprg nano; do
  f=$work/za m=$work/zmed
  [ "$p" = nano ] && f=$work/na m=$work/nmed
  printf '  %-7s all keys: median %s  p90 %s  p99 %s  max %s;  median of a run: %s\n' "$p" "$(median "$f")" \
    "$(percentile "$f" 90)" "$(percentile "$f" 99)" "$(sort -n "$f" | tail -n 1)" "$(spread "$m")"
done
printf '  zpaprg/nano, medians pair by pair  %s;  p99 ratio %s\n' "$(spread "$work/r")" \
  "$(ratio "$(percentile "$work/za" 99)" "$(percentile "$work/na" 99)")"
