#!/bin/sh
# Writes src/host/terminal/zpaprg.order, the functions a usual session runs,
# which the release link of zpaprg places next to each other (lld's
# --symbol-ordering-file). The kernel maps a program's code in blocks of 16
# pages around each page it touches first; spread over the 4 MB of code (the
# PDF libraries among it), the start alone touched some 30 such blocks, and
# every block counts in the program's memory. Grouped, the same functions take
# a few blocks.
#
# The session, run under valgrind's callgrind to list every function it enters:
# the start, the address screen and back, the text menu, a 68-line text loaded
# and edited (a word typed, to its end), back to the main menu (the text counts as saved) and the end.
# Function names that later disappear from the code are ignored by the link;
# run this again after larger changes.
#
#   sh bench/zpaprg_order.sh      (BUILD=build dir, default build/default; needs valgrind)
. "$(dirname "$0")/common.sh"
command -v valgrind >/dev/null 2>&1 || { echo "zpaprg_order: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
python3 - "$work/demo/STANDARD.TAB" "$work/demo/TEXT68.TXT" <<'PY'
import sys
ruler = open(sys.argv[1], "rb").read().split(b"\r\n")[0]
lines = [f"Zeile {i + 1:2}: Sehr geehrte Damen und Herren, für Ihren Brief danken wir Ihnen." for i in range(68)]
open(sys.argv[2], "wb").write(ruler + b"\r\n" + b"".join(l.encode("cp437") + b"\r\n" for l in lines))
PY
(cd "$work/demo" && "$pty" --timeout 120000 --expect 'Ich bin nun bereit' --send 1 --send '\r' --expect 'A D R E S S E N' \
  --quiet 300 --send '\e' --expect 'Ihre Wahl' --quiet 300 --send 3 --send '\r' --quiet 300 --send '\e[C' --send '\r' \
  --quiet 300 --send '\r' --expect 'Dateiname:' --send 'TEXT68\r' --expect 'geladen' --send '\r' --expect 'Textzeile:' \
  --send 'Hallo Welt, ' --quiet 300 --send '\e[6;5~' --expect 'Zeile 68' --quiet 300 --send '\e' --quiet 300 \
  --send '\e' --expect 'gespeichert' --send 'j\r' --expect 'Ihre Wahl' --quiet 300 --send '\e' --exit \
  -- valgrind --tool=callgrind --demangle=no --compress-strings=no --callgrind-out-file="$work/calls" "$zpaprg") >"$work/session" || { cat "$work/session" >&2; exit 1; }
out=$root/src/host/terminal/zpaprg.order
{
  echo "# The functions of a usual session, placed together by the link (bench/zpaprg_order.sh)."
  # In name order: the set is what counts, and the file changes only where the code does.
  sed -n 's/^c\{0,1\}fn=//p' "$work/calls" | grep -v '^0x' | LC_ALL=C sort -u
  # The C library picks its string functions by the processor at start; valgrind's
  # processor is not this one, so every variant of them is listed.
  nm "$zpaprg" | awk '{print $3}' | grep -E '^__(mem|str|stp|wmem|wcs|raw)[a-z_]*_(avx|evex|sse)' | sort -u
} > "$out"
echo "zpaprg_order: $(grep -vc '^#' "$out") functions in $out"
