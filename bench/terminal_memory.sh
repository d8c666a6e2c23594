#!/bin/sh
# Peak memory while editing a 68-line text, zpaprg against GNU nano, side by
# side: zpaprg loads TEXT68.TXT (68 lines of 74 characters with umlauts,
# the longest text it keeps) through the text menu, opens the editor, types a
# word and goes to the end of the text; nano opens the same 68 lines (UTF-8),
# types the word and goes to the end. The figure is the program's peak
# resident set at that moment (VmHWM), before it is ended. RUNS pairs, in turn.
#
#   sh bench/terminal_memory.sh [RUNS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
runs=${1:-25}
command -v nano >/dev/null 2>&1 || { echo "terminal_memory: nano is not installed (apt-get install nano)" >&2; exit 1; }
python3 - "$work/demo/STANDARD.TAB" "$work/demo/TEXT68.TXT" "$work/text68.txt" <<'PY'
import sys
ruler = open(sys.argv[1], "rb").read().split(b"\r\n")[0]
lines = [f"Zeile {i + 1:2}: Sehr geehrte Damen und Herren, für Ihren Brief danken wir Ihnen." for i in range(68)]
open(sys.argv[2], "wb").write(ruler + b"\r\n" + b"".join(l.encode("cp437") + b"\r\n" for l in lines))
open(sys.argv[3], "w", encoding="utf-8").write("".join(l + "\n" for l in lines))
PY
: > "$work/zm"; : > "$work/nm"; : > "$work/d"
for i in $(seq "$runs"); do
  # Main menu 3: text menu; Right Enter: "Textdatei", Enter: "Laden", the name; Enter: "Text".
  (cd "$work/demo" && "$pty" --expect 'Ich bin nun bereit' --send 3 --send '\r' --quiet 50 --send '\e[C' --send '\r' \
    --quiet 50 --send '\r' --expect 'Dateiname:' --send 'TEXT68\r' --expect 'geladen' --send '\r' \
    --expect 'Textzeile:' --send 'Hallo' --send '\e[6;5~' --expect 'Zeile 68' --quiet 50 --rss editing -- "$zpaprg") > "$work/out"
  z=$(value editing "$work/out")
  "$pty" --expect '^X Exit' --send 'Hallo' --send '\e[1;5F' --expect 'Zeile 68' --quiet 50 --rss editing \
    -- nano --ignorercfiles "$work/text68.txt" > "$work/out"
  n=$(value editing "$work/out")
  echo "$z" >> "$work/zm"; echo "$n" >> "$work/nm"; echo $((z - n)) >> "$work/d"
done
echo "peak memory while editing a 68-line text, kB ($runs pairs, $(nano --version | head -n 1 | sed 's/^ *//'); $(uptime | sed 's/.*load/load/'))"
printf '  zpaprg  %s\n  nano    %s\n  zpaprg - nano, pair by pair  %s\n' "$(spread "$work/zm")" "$(spread "$work/nm")" "$(spread "$work/d")"
