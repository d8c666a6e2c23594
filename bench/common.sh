# Shared by the terminal benchmarks: the build's programs, a work folder, the
# pty driver compiled into it, a demo data directory, and medians.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build/default}
zpaprg=$build/src/host/terminal/zpaprg
if [ ! -x "$zpaprg" ]; then
  echo "$(basename "$0"): $zpaprg is missing; build zpaprg first (cmake --preset default)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++20 -o "$work/pty_session" "$here/pty_session.cpp" -lvterm -lutil
pty=$work/pty_session
sh "$root/tools/make-demo.sh" "$build" "$work/demo" >/dev/null
export TERM=xterm-256color LANG=C.UTF-8
unset LC_ALL ESCDELAY

# median FILE: the median of the numbers in FILE, one a line.
median() { sort -n "$1" | awk '{a[NR]=$1} END {if (NR) {v = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2; printf (v == int(v) ? "%d" : "%.3f"), v}}'; }
# ratio A B: A / B to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# value LABEL FILE: the number after the last "LABEL " line of FILE.
value() { sed -n "s/^$1 //p" "$2" | tail -n 1; }
# spread FILE: "min X  median Y  max Z" of the numbers in FILE.
spread() { printf 'min %s  median %s  max %s' "$(sort -n "$1" | head -n 1)" "$(median "$1")" "$(sort -n "$1" | tail -n 1)"; }
# percentile FILE P: the P-th percentile (nearest rank) of the numbers in FILE.
percentile() { sort -n "$1" | awk -v p="$2" '{a[NR]=$1} END {if (NR) {r = int((p * NR + 99) / 100); if (r < 1) r = 1; printf "%.3f", a[r]}}'; }
