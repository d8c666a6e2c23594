#!/bin/sh
# Key echo, zpaprg against GNU nano: both run at once in their own 80x25
# pseudo-terminals (bench/echo_pair.cpp) and get the same keys in turn, key by
# key, so both see the machine as it is at that moment, and change places
# (started first or second) run by run. In the editor (zpaprg:
# main menu 3, text menu "Text"; nano: an empty file) a line of 59 characters
# is typed, Enter, and the line again, each key once the program has been
# quiet for 30 ms; a key's figure is the time from writing it to the first
# byte of the answer. RUNS runs with fresh programs; the ratio of the medians
# is taken run by run, the percentiles over all keys of all runs.
#
#   sh bench/terminal_echo.sh [RUNS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
runs=${1:-25}
command -v nano >/dev/null 2>&1 || { echo "terminal_echo: nano is not installed (apt-get install nano)" >&2; exit 1; }
c++ -O2 -std=c++20 -o "$work/echo_pair" "$here/echo_pair.cpp" -lutil
line='Sehr geehrte Damen und Herren, vielen Dank für Ihren Brief.'
: > "$work/za"; : > "$work/na"; : > "$work/zmed"; : > "$work/nmed"; : > "$work/r"
for i in $(seq "$runs"); do
  # The two programs change places run by run: the program started first
  # answers a little later on some machines (nano against nano: 1.09 of the
  # second one's time, median of 8 runs on a quiet machine).
  if [ $((i % 2)) = 1 ]; then
    (cd "$work/demo" && "$work/echo_pair" --quiet 30 --setup-a 3 --setup-a '\r' --setup-a '\r' --type "$line\r$line" \
      -- "$zpaprg" --- nano --ignorercfiles "$work/empty.txt") > "$work/one"
    z=a n=b
  else
    (cd "$work/demo" && "$work/echo_pair" --quiet 30 --setup-b 3 --setup-b '\r' --setup-b '\r' --type "$line\r$line" \
      -- nano --ignorercfiles "$work/empty.txt" --- "$zpaprg") > "$work/one"
    z=b n=a
  fi
  sed -n "s/^$z //p" "$work/one" > "$work/z1"; sed -n "s/^$n //p" "$work/one" > "$work/n1"
  cat "$work/z1" >> "$work/za"; cat "$work/n1" >> "$work/na"
  z=$(median "$work/z1"); n=$(median "$work/n1")
  echo "$z" >> "$work/zmed"; echo "$n" >> "$work/nmed"; ratio "$z" "$n" >> "$work/r"; echo >> "$work/r"
done
echo "key echo, ms from the key to the first byte of the answer ($runs runs, $(wc -l < "$work/za") and $(wc -l < "$work/na") keys, $(nano --version | head -n 1 | sed 's/^ *//'); $(uptime | sed 's/.*load/load/'))"
for p in zpaprg nano; do
  f=$work/za m=$work/zmed
  [ "$p" = nano ] && f=$work/na m=$work/nmed
  printf '  %-7s all keys: median %s  p90 %s  p99 %s  max %s;  median of a run: %s\n' "$p" "$(median "$f")" \
    "$(percentile "$f" 90)" "$(percentile "$f" 99)" "$(sort -n "$f" | tail -n 1)" "$(spread "$m")"
done
printf '  zpaprg/nano, medians run by run  %s;  p99 ratio %s\n' "$(spread "$work/r")" \
  "$(ratio "$(percentile "$work/za" 99)" "$(percentile "$work/na" 99)")"
