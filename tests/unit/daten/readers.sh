#!/bin/sh
# sh readers.sh ZPA_DATEN DEMO_DIR SCRATCH ZPA_REPLAY
# Real readers read what zpa-daten writes: Python's csv module the CSV (numbers
# of the article file as numbers, text as text), abook the vCards, and zPA
# itself the record file and the text zpa-daten imports. And what Python's csv
# module writes, zpa-daten reads back into the same record file.
set -eu
daten=$1
demo=$2
scratch=$3
replay=$4
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$daten" export "$demo/KUNDEN.ADR" -o "$scratch/kunden.csv"
"$daten" export "$demo/ARTIKEL.ART" --standard -o "$scratch/artikel.csv"
"$daten" export "$demo/BAUSTEIN.TBS" -o "$scratch/bausteine.csv"

python3 - "$scratch" <<'PY'
import csv, sys
scratch = sys.argv[1]
def rows(name, **kw):
    with open(f"{scratch}/{name}", newline="", encoding="utf-8") as f:
        return list(csv.reader(f, strict=True, **kw))

k = rows("kunden.csv")
assert k[0] == ["Anrede", "Vorname", "Name", "Zusatz", "Straße", "Land", "PLZ", "Ort", "Briefanrede",
                "Telefon", "Bemerkung 1", "Bemerkung 2"], k[0]
assert len(k) == 7, len(k)
assert k[1][:8] == ["Herrn", "Max", "Mustermann", "", "Musterstraße 12", "D", "4711", "Musterstadt"], k[1]
assert k[3][11] == "Lieferung an das Lager, Tor 2", k[3]

# QUOTE_NONNUMERIC turns every field without quotes into a float: only the numbers.
a = rows("artikel.csv", quoting=csv.QUOTE_NONNUMERIC)
assert a[0][3] == "Verkaufspreis", a[0]
assert all(v == "" for v in a[1]), a[1]  # the standard record, empty
assert a[2][0] == "10001" and a[2][3] == 12.5 and a[2][4] == 8.2 and a[2][9] == 24.0, a[2]
assert isinstance(a[2][1], str) and a[6][1] == 'Disketten 5,25" DS/DD, 10 Stück', a[6]

b = rows("bausteine.csv")
assert b[0] == ["Name", "Text"] and ["Gruß", "Mit den besten Grüßen aus Musterstadt"] in b, b

# Written back by Python as a spreadsheet would, floats and all.
with open(f"{scratch}/artikel-py.csv", "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows(a)
PY
"$daten" import "$scratch/artikel-py.csv" "$scratch/ARTIKEL.ART" --standard 2>"$scratch/import.err" ||
  fail "import of Python's CSV: $(cat "$scratch/import.err")"
cmp "$scratch/ARTIKEL.ART" "$demo/ARTIKEL.ART" || fail "Python's CSV gives another article file"
[ ! -s "$scratch/import.err" ] || fail "import of Python's CSV reported: $(cat "$scratch/import.err")"

"$daten" export "$demo/KUNDEN.ADR" --format vcard -o "$scratch/kunden.vcf"
abook --convert --informat vcard --infile "$scratch/kunden.vcf" --outformat abook --outfile "$scratch/kunden.abook" ||
  fail "abook cannot read the vCards"
python3 - "$scratch/kunden.abook" <<'PY'
import configparser, sys
book = configparser.ConfigParser(interpolation=None)
book.read(sys.argv[1], encoding="utf-8")
entries = [book[s] for s in book.sections() if s != "format"]
assert len(entries) == 6, len(entries)
max_ = entries[0]
assert max_["name"] == "Max Mustermann", dict(max_)
assert max_["address"] == "Musterstraße 12" and max_["zip"] == "4711" and max_["city"] == "Musterstadt", dict(max_)
assert max_["country"] == "Deutschland" and max_["phone"] == "0471/12 34 56", dict(max_)
assert entries[1]["address2"] == "Buchhandlung am Markt", dict(entries[1])
assert entries[2]["name"] == "Holzwurm & Söhne KG", dict(entries[2])
PY
# zPA reads what zpa-daten imports: the address on its form, the letter in the editor.
cp -r "$demo" "$scratch/zpa"
printf 'Name,Vorname,Anrede,Straße,PLZ,Ort\r\n"Öztürk",Ayşe,Frau,Rosenweg 5,0815,Köln\r\n' > "$scratch/neu.csv"
"$daten" import "$scratch/neu.csv" "$scratch/zpa/KUNDEN.ADR" --force 2>/dev/null
printf 'Sehr geehrte Frau Öztürk,\n\ngemäß § 5 grüßen wir Sie – herzlich.\n' > "$scratch/brief.txt"
"$daten" text import "$scratch/brief.txt" "$scratch/zpa/BRIEF.TXT" 2>/dev/null
printf '1<Enter><snap adresse><Esc>3<Enter><Right><Enter><Enter>BRIEF<Enter><snap brief><Esc>0<Enter>' > "$scratch/zpa.keys"
"$replay" --dir "$scratch/zpa" --date 2026-12-24 --out "$scratch/zpa.out" "$scratch/zpa.keys" ||
  fail "zpa-replay on the imported files"
grep -q "Öztürk" "$scratch/zpa.out" || fail "the address form does not show the imported name"
grep -q "Rosenweg 5" "$scratch/zpa.out" || fail "the address form does not show the imported street"
grep -q "^gemäß § 5 grüßen wir Sie - herzlich\." "$scratch/zpa.out" || fail "the editor does not show the letter"
echo "readers: ok"
