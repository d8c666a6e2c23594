#!/bin/sh
# Key echo, zpaprg against GNU nano: both run at once in their own 80x25
# pseudo-terminals (bench/echo_pair.cpp) and get the same keys in turn, key by
# key, so both see the machine as it is at that moment, and change places
# (started first or second) run by run. In the editor (zpaprg: main menu 3,
# text menu "Text"; nano: an empty file) a line of 59 characters is typed,
# Enter, and the line again, each key once the program has been quiet for
# 30 ms; a key's figure is the time from writing it to the first byte of the
# answer. RUNS runs with fresh programs; the ratio of the medians is taken run
# by run, the percentiles over all keys of all runs.
#
#   sh bench/terminal_echo.sh [RUNS]      (BUILD=build dir, default build/default)
#
# BEFORE=DIR   also the zpaprg of another build (main before a change), each
#              run right after this build's, against nano in the same way
# FLOOR=1      also bench/raw_echo.cpp, which writes each key straight back:
#              the least any program can take
# CPU=N        every program on processor N only (echo_pair --cpu)
. "$(dirname "$0")/common.sh"
runs=${1:-25}
command -v nano >/dev/null 2>&1 || { echo "terminal_echo: nano is not installed (apt-get install nano)" >&2; exit 1; }
c++ -O2 -std=c++20 -o "$work/echo_pair" "$here/echo_pair.cpp" -lutil
c++ -O2 -std=c++20 -o "$work/raw_echo" "$here/raw_echo.cpp"
line='Sehr geehrte Damen und Herren, vielen Dank für Ihren Brief.'
subjects=zpaprg
[ -n "$BEFORE" ] && subjects="$subjects before"
[ -n "$FLOOR" ] && subjects="$subjects raw_echo"
pin=
[ -n "$CPU" ] && pin="--cpu $CPU"
for s in $subjects; do : > "$work/$s.keys"; : > "$work/$s.nano"; : > "$work/$s.med"; : > "$work/$s.nmed"; : > "$work/$s.r"; done
for i in $(seq "$runs"); do
  for s in $subjects; do
    case $s in
      zpaprg) set -- "$zpaprg"; setup=yes ;;
      before) set -- "$BEFORE/src/host/terminal/zpaprg"; setup=yes ;;
      raw_echo) set -- "$work/raw_echo"; setup= ;;
    esac
    # The two programs change places run by run: on an idle machine the one
    # started first answered later (nano against nano: 1.09 of the second
    # one's time, median of 8 runs).
    if [ $((i % 2)) = 1 ]; then
      x=a y=b
      (cd "$work/demo" && "$work/echo_pair" --quiet 30 $pin ${setup:+--setup-a 3 --setup-a '\r' --setup-a '\r'} \
        --type "$line\r$line" -- "$1" --- nano --ignorercfiles "$work/empty.txt") > "$work/one"
    else
      x=b y=a
      (cd "$work/demo" && "$work/echo_pair" --quiet 30 $pin ${setup:+--setup-b 3 --setup-b '\r' --setup-b '\r'} \
        --type "$line\r$line" -- nano --ignorercfiles "$work/empty.txt" --- "$1") > "$work/one"
    fi
    sed -n "s/^$x //p" "$work/one" > "$work/x1"; sed -n "s/^$y //p" "$work/one" > "$work/y1"
    cat "$work/x1" >> "$work/$s.keys"; cat "$work/y1" >> "$work/$s.nano"
    xm=$(median "$work/x1"); ym=$(median "$work/y1")
    echo "$xm" >> "$work/$s.med"; echo "$ym" >> "$work/$s.nmed"; ratio "$xm" "$ym" >> "$work/$s.r"; echo >> "$work/$s.r"
  done
done
echo "key echo, ms from the key to the first byte of the answer ($runs runs${CPU:+, on processor $CPU}, $(nano --version | head -n 1 | sed 's/^ *//'); $(uptime | sed 's/.*load/load/'))"
for s in $subjects; do
  for p in "$s" nano; do
    f=$work/$s.keys m=$work/$s.med
    [ "$p" = nano ] && f=$work/$s.nano m=$work/$s.nmed
    printf '  %-8s all keys: median %s  p90 %s  p99 %s  max %s;  median of a run: %s\n' "$p" "$(median "$f")" \
      "$(percentile "$f" 90)" "$(percentile "$f" 99)" "$(sort -n "$f" | tail -n 1)" "$(spread "$m")"
  done
  printf '  %s/nano, medians run by run  %s;  p99 ratio %s\n' "$s" "$(spread "$work/$s.r")" \
    "$(ratio "$(percentile "$work/$s.keys" 99)" "$(percentile "$work/$s.nano" 99)")"
done
