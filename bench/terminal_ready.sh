#!/bin/sh
# Start to the ready screen, zpaprg against GNU nano, side by side: each starts
# in an 80x25 pseudo-terminal and is timed from its start to the last byte it
# writes before 300 ms of quiet (zpaprg: the main menu with "Ich bin nun
# bereit"; nano on an empty file: its first screen with "^X Exit"). This is the
# time the user waits before the first key is worth typing. The two run in
# turn, RUNS pairs; the ratio is taken pair by pair. Beside it the processor
# time each used up to then (the scheduler's count), which a loaded machine
# leaves alone where it stretches the wall time.
#
#   sh bench/terminal_ready.sh [RUNS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
runs=${1:-30}
command -v nano >/dev/null 2>&1 || { echo "terminal_ready: nano is not installed (scripts/deps.sh does not; apt-get install nano)" >&2; exit 1; }
: > "$work/zt"; : > "$work/nt"; : > "$work/r"; : > "$work/zc"; : > "$work/nc"; : > "$work/rc"
for i in $(seq "$runs"); do
  (cd "$work/demo" && "$pty" --expect 'Ich bin nun bereit' --quiet 300 --last ready --cpu cpu -- "$zpaprg") > "$work/out"
  z=$(value ready "$work/out"); zc=$(value cpu "$work/out")
  "$pty" --expect '^X Exit' --quiet 300 --last ready --cpu cpu -- nano --ignorercfiles "$work/empty.txt" > "$work/out"
  n=$(value ready "$work/out"); nc=$(value cpu "$work/out")
  echo "$z" >> "$work/zt"; echo "$n" >> "$work/nt"; ratio "$z" "$n" >> "$work/r"; echo >> "$work/r"
  echo "$zc" >> "$work/zc"; echo "$nc" >> "$work/nc"; ratio "$zc" "$nc" >> "$work/rc"; echo >> "$work/rc"
done
echo "start to the ready screen, ms ($runs pairs, $(nano --version | head -n 1 | sed 's/^ *//'); $(uptime | sed 's/.*load/load/'))"
printf '  zpaprg  %s\n  nano    %s\n  zpaprg/nano, pair by pair  %s\n' "$(spread "$work/zt")" "$(spread "$work/nt")" "$(spread "$work/r")"
echo "processor time up to then, ms"
printf '  zpaprg  %s\n  nano    %s\n  zpaprg/nano, pair by pair  %s\n' "$(spread "$work/zc")" "$(spread "$work/nc")" "$(spread "$work/rc")"
