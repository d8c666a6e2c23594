#!/bin/sh
# The Esc delay, measured: with ESCDELAY set to each of DELAYS (default the
# program's own, 100 ms), how long a lone Esc takes to leave the editor, and
# which gaps between the Esc and the rest of a cursor key ("ESC" ... "[A", as a
# slow link may deliver it) still give the cursor key rather than Esc.
#
#   sh bench/terminal_escape.sh [DELAYS...]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
delays=${*:-100}
editor() {  # ESCDELAY STEPS...
  delay=$1
  shift
  (cd "$work/demo" && ESCDELAY=$delay "$pty" --expect 'Ich bin nun bereit' --send '3\r' --expect 'Textmen' \
    --send '\r' --expect 'Textzeile' --send 'eins\rzwei' --expect zwei "$@" -- "$zpaprg")
}
for delay in $delays; do
  : > "$work/lone"
  for i in 1 2 3 4 5; do
    editor "$delay" --mark start --send '\e' --gone 'Textzeile' --mark esc > "$work/out"
    value esc "$work/out" >> "$work/lone"
  done
  line="ESCDELAY=$delay: lone Esc answered in $(median "$work/lone") ms (median of 5); split cursor key:"
  for gap in 0 10 20 30 50 75 90 110 150 250; do
    editor "$delay" --send '\e' --sleep "$gap" --send '[A' --quiet 150 --probe 'Textzeile' > "$work/out"
    if grep -q '^Textzeile yes' "$work/out"; then line="$line $gap:key"; else line="$line $gap:Esc"; fi
  done
  echo "$line"
done
