#!/bin/sh
# sh libreoffice.sh ZPA_DATEN DEMO_DIR SCRATCH
# LibreOffice Calc opens zpa-daten's spreadsheet form right, in a German
# locale and with the import settings it ships: separators comma, semicolon
# and tab at once, formulas not evaluated, quoted fields not taken as text,
# the code page left to it. Umlauts stay umlauts, numbers with a leading zero
# (postcode, phone) stay text, prices are numbers, a comma in a text splits
# nothing. Run in a user profile of its own, so that no setting of a real one counts.
set -eu
daten=$1
demo=$2
scratch=$3
command -v soffice >/dev/null 2>&1 || { echo "soffice is missing (scripts/deps.sh installs it)"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'Name;Vorname;PLZ;Ort;Telefon;Bemerkung 1\r\n"Müller";"Jürgen";"01067";"Köln";"0221123456";"=1+1"\r\n' > "$scratch/in.csv"
"$daten" import "$scratch/in.csv" "$scratch/K.ADR" 2>/dev/null
"$daten" export "$scratch/K.ADR" -o "$scratch/kunden-plain.csv"
"$daten" export "$scratch/K.ADR" --format tabelle -o "$scratch/kunden.csv"
"$daten" export "$demo/ARTIKEL.ART" --format tabelle -o "$scratch/artikel.csv"

filter='CSV:44/59/9,34,,1,,1031,false,false,false,false,false,-1,false'
(cd "$scratch" && LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 HOME="$scratch" \
   soffice -env:UserInstallation="file://$scratch/profile" --headless --norestore \
   --infilter="$filter" --convert-to ods --outdir "$scratch" kunden.csv artikel.csv >"$scratch/soffice.log" 2>&1) ||
  fail "soffice: $(cat "$scratch/soffice.log")"

python3 - "$scratch" <<'PY'
import csv, sys, zipfile, xml.etree.ElementTree as ET
scratch = sys.argv[1]
T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
O = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
P = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p"

def sheet(name):
    """Each row as (type, value, shown text) per cell, as Calc has them."""
    root = ET.fromstring(zipfile.ZipFile(f"{scratch}/{name}").read("content.xml"))
    rows = []
    for row in root.iter(T + "table-row"):
        cells = []
        for cell in row.findall(T + "table-cell"):
            repeat = int(cell.get(T + "number-columns-repeated", "1"))
            text = "".join("".join(p.itertext()) for p in cell.findall(P))
            cells += [(cell.get(O + "value-type"), cell.get(O + "value"), text)] * min(repeat, 64)
        rows.append(cells)
    return rows

def shown(text):
    # The word joiner that keeps a text of digits text shows as nothing.
    return text.replace("\u2060", "")

with open(f"{scratch}/kunden-plain.csv", newline="", encoding="utf-8") as f:
    plain = list(csv.DictReader(f))[0]
k = sheet("kunden.ods")
heading = [c[2] for c in k[0]][:12]
assert heading == ["Anrede", "Vorname", "Name", "Zusatz", "Straße", "Land", "PLZ", "Ort", "Briefanrede",
                   "Telefon", "Bemerkung 1", "Bemerkung 2"], heading
cell = dict(zip(heading, k[1]))
assert cell["Name"] == ("string", None, "Müller") and cell["Vorname"][2] == "Jürgen", k[1]
assert cell["Ort"][2] == "Köln", k[1]
assert cell["PLZ"][0] == "string" and shown(cell["PLZ"][2]) == plain["PLZ"] and plain["PLZ"].startswith("0"), \
    (cell["PLZ"], plain["PLZ"])
assert cell["Telefon"][0] == "string" and shown(cell["Telefon"][2]) == "0221123456", cell["Telefon"]
assert cell["Bemerkung 1"][0] == "string" and shown(cell["Bemerkung 1"][2]) == "=1+1", cell["Bemerkung 1"]

a = sheet("artikel.ods")
heading = [c[2] for c in a[0]][:13]
assert heading[3] == "Verkaufspreis" and heading[9] == "Lagerbestand", heading
first = dict(zip(heading, a[1]))
assert shown(first["Artikelnummer"][2]) == "10001" and first["Artikelnummer"][0] == "string", first
assert first["Verkaufspreis"][:2] == ("float", "12.5"), first["Verkaufspreis"]
assert first["Einkaufspreis"][:2] == ("float", "8.2"), first["Einkaufspreis"]
assert first["Lagerbestand"][:2] == ("float", "24"), first["Lagerbestand"]
floppy = [r for r in a if r and r[1][2].startswith("Disketten")]
assert floppy and floppy[0][1] == ("string", None, 'Disketten 5,25" DS/DD, 10 Stück'), floppy
assert all(len([c for c in r if c[2]]) <= 13 for r in a), "a comma split a cell"
PY
for f in kunden.csv artikel.csv; do
  head -c 3 "$scratch/$f" | od -An -tx1 | grep -q "ef bb bf" || fail "$f has no byte order mark"
done
echo "libreoffice: ok"
