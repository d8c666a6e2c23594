#!/bin/sh
# The printer-not-ready wait in zpaprg: the printer is a device path that
# does not exist (its status reads 0, never ready), the text is printed
# ("3" text menu, Shift+Tab to "Drucken", Enter), and while message 27 shows
# for SECONDS the processor time zpaprg uses is read from the scheduler's own
# count; then a key ends the wait and the time until the message goes is taken.
#
#   sh bench/terminal_printer_wait.sh [SECONDS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
seconds=${1:-5}
for i in 1 2 3; do
  (cd "$work/demo" && ZPA_PRINTER=/dev/zpa-no-printer "$pty" --timeout 30000 --expect 'Ich bin nun bereit' \
    --send '3\r' --expect 'Textmen' --send '\e[Z\r' --expect 'Drucker nicht bereit' --cpu start \
    --sleep "$((seconds * 1000))" --cpu waiting --mark start --send ' ' --gone 'Drucker nicht bereit' \
    --mark reaction -- "$zpaprg") > "$work/out"
  cpu=$(value waiting "$work/out")
  printf 'run %s: %s ms of processor time in %s s (%s %% of one core), key answered in %s ms\n' "$i" "$cpu" \
    "$seconds" "$(awk -v c="$cpu" -v s="$seconds" 'BEGIN {printf "%.2f", c / (s * 10)}')" "$(value reaction "$work/out")"
done
