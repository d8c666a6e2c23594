#!/bin/sh
# sh bench/daten_export.sh BUILD_DIR [RUNS]
# zpa-daten on a full address file: 32 765 data records (32 767 records in all,
# 8.4 MB), exported to CSV and to vCard, and imported again from the CSV; each
# a whole process, timed with its peak memory (GNU time), the median of RUNS.
# The demo file's six records give the memory floor: reading streams, so the
# peak must not grow with the file.
set -eu
build=$1
runs=${2:-5}
daten="$build/src/daten/zpa-daten"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$(dirname "$0")"/full_addresses.py "$work/full.csv"
"$daten" import "$work/full.csv" "$work/FULL.ADR" 2>"$work/reports"
[ ! -s "$work/reports" ] || { echo "the bench data do not fit:" >&2; head -n 3 "$work/reports" >&2; exit 1; }
python3 - "$work/small.csv" <<'PY'
import sys
open(sys.argv[1], "w").write("Name,Ort\nA,B\nC,D\n")
PY
"$daten" import "$work/small.csv" "$work/SMALL.ADR" 2>/dev/null

measure() {
  label=$1
  shift
  : > "$work/times"
  i=0
  while [ $i -lt "$runs" ]; do
    /usr/bin/time -f "%e %M" -o "$work/one" "$@" >/dev/null 2>"$work/reports"
    cat "$work/one" >> "$work/times"
    i=$((i + 1))
  done
  sort -n "$work/times" | awk -v label="$label" '{ t[NR] = $1; m[NR] = $2 }
    END { mid = int((NR + 1) / 2); printf "%-32s %6.3f s  %6d KB peak\n", label, t[mid], m[mid] }'
}

echo "file: $(wc -c < "$work/FULL.ADR") bytes, $(head -c 7 "$work/FULL.ADR") records; median of $runs runs"
measure "export 2 records (floor)" "$daten" export "$work/SMALL.ADR"
measure "export 32 765 records, CSV" "$daten" export "$work/FULL.ADR"
measure "export 32 765 records, vCard" "$daten" export "$work/FULL.ADR" --format vcard
measure "import 32 765 rows, CSV" "$daten" import "$work/full.csv" "$work/NEW.ADR" --force
cmp "$work/FULL.ADR" "$work/NEW.ADR"

# Input far beyond any zPA file streams too: a text of 256 MB (68 lines are
# kept, the rest is reported) and a CSV of 256 MB whose quote never closes.
yes 'Eine Zeile Text, nicht zu lang.' | head -c 268435456 > "$work/big.txt" || true
measure "text import, 256 MB" "$daten" text import "$work/big.txt" "$work/BIG.TXT" --force
{ printf 'Name,Ort\n"offen,'; cat "$work/big.txt"; } > "$work/big.csv"
if "$daten" import "$work/big.csv" "$work/BIG.ADR" 2>/dev/null; then echo "big.csv was accepted" >&2; exit 1; fi
measure "CSV import, 256 MB, refused" sh -c "'$daten' import '$work/big.csv' '$work/BIG.ADR' || true"
