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
# session FILE [STEP...]: the session under callgrind into FILE, STEPs typed in
# the text after "Hallo Welt, ".
session() {
  out=$1
  shift
  (cd "$work/demo" && "$pty" --timeout 120000 --expect 'Ich bin nun bereit' --send 1 --send '\r' --expect 'A D R E S S E N' \
    --quiet 300 --send '\e' --expect 'Ihre Wahl' --quiet 300 --send 3 --send '\r' --quiet 300 --send '\e[C' --send '\r' \
    --quiet 300 --send '\r' --expect 'Dateiname:' --send 'TEXT68\r' --expect 'geladen' --send '\r' --expect 'Textzeile:' \
    --send 'Hallo Welt, ' --quiet 300 "$@" --send '\e[6;5~' --expect 'Zeile 68' --quiet 300 --send '\e' --quiet 300 \
    --send '\e' --expect 'gespeichert' --send 'j\r' --expect 'Ihre Wahl' --quiet 300 --send '\e' --exit \
    -- valgrind --tool=callgrind --demangle=no --compress-strings=no --callgrind-out-file="$out" "$zpaprg") >"$work/session" || { cat "$work/session" >&2; exit 1; }
}
session "$work/calls"
# The same session with 160 characters more, typed one at a time as a user
# types: the functions called at least once more for each of them are the
# way from a key to its echo, and they come first, on as few pages as they
# fit (a program woken for a key after a pause finds little of itself in the
# processor's caches and tables, and each page of code it touches costs).
set --
for line in 1 2 3 4; do
  for c in $(seq 40); do set -- "$@" --send "$(printf '\\x%02x' $((97 + (line * 40 + c) % 26)))" --quiet 40; done
  set -- "$@" --send '\r' --quiet 100
done
session "$work/typed" "$@"
python3 - "$work/calls" "$work/typed" > "$work/echo-path" <<'PY'
import sys
# Per function: how often it was called, and the instructions it ran itself
# (a loop such as the editor's is entered once and runs on for every key).
def costs(path):
    calls, own, fn, callee, skip = {}, {}, None, None, False
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("fn="):
            fn = line[3:].strip()
        elif line.startswith("cfn="):
            callee = line[4:].strip()
        elif line.startswith("calls="):
            calls[callee] = calls.get(callee, 0) + int(line[6:].split()[0])
            skip = True  # the next line is the call's cost, not the function's own
        elif fn and line[:1] in "0123456789+-*":
            if skip:
                skip = False
                continue
            fields = line.split()
            if len(fields) >= 2 and fields[1].isdigit():
                own[fn] = own.get(fn, 0) + int(fields[1])
    return calls, own
(calls0, own0), (calls1, own1) = costs(sys.argv[1]), costs(sys.argv[2])
keys = 160
path = {n for n in calls1 if calls1[n] - calls0.get(n, 0) >= keys}
path |= {n for n in own1 if own1[n] - own0.get(n, 0) >= 20 * keys}
for name in sorted(n for n in path if not n.startswith("0x")):
    print(name)
PY
out=$root/src/host/terminal/zpaprg.order
{
  echo "# The functions of a usual session, placed together by the link (bench/zpaprg_order.sh)."
  # In name order: the set is what counts, and the file changes only where the code does.
  # First the way from a key to its echo, then the rest of the session.
  LC_ALL=C sort -u "$work/echo-path"
  sed -n 's/^c\{0,1\}fn=//p' "$work/calls" | grep -v '^0x' | LC_ALL=C sort -u | grep -vxF -f "$work/echo-path"
  # The C library picks its string functions by the processor at start; valgrind's
  # processor is not this one, so every variant of them is listed.
  nm "$zpaprg" | awk '{print $3}' | grep -E '^__(mem|str|stp|wmem|wcs|raw)[a-z_]*_(avx|evex|sse)' | sort -u
} > "$out"
echo "zpaprg_order: $(grep -vc '^#' "$out") functions in $out"
