#!/bin/sh
# sh vcard-readers.sh ZPA_DATEN DEMO_DIR SCRATCH FIXTURES NPM_DIR
# Address books read every card zpa-daten writes, each with its UID: khard
# (a vdir address book, one card a file), python-vobject (what khard and many
# CardDAV tools stand on) and ical.js (npm, as web address books parse). The
# cards are the demo addresses, a file with every field filled and what
# zpa-daten made of the cards of a phone, Thunderbird and khard.
# Exit 77 (skipped) when khard or ical.js is not installed.
set -eu
daten=$1
demo=$2
scratch=$3
fixtures=$4
npm=$5
rm -rf "$scratch"
mkdir -p "$scratch/cards"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$daten" export "$demo/KUNDEN.ADR" --format vcard -o "$scratch/cards/kunden.vcf"
"$daten" export "$demo/KUNDEN.ADR" --standard --format vcard -o "$scratch/cards/standard.vcf"
# Every field to its last column, with what vCard escapes.
printf '%s\r\n' 'Anrede,Vorname,Name,Zusatz,Straße,Land,PLZ,Ort,Briefanrede,Telefon,Bemerkung 1,Bemerkung 2' \
  '"Frau Dr.","Anna-Maria Lüdenschei","Müller-Lüdenscheidt;","Abt. Einkauf, 3. OG; Zi. 301\a","Lange Straße 1234567890 abcdef","A","1234","Garmisch-Partenkirchen,O","Sehr geehrte Frau Dr. Müller-Lüdenscheid","+49 8821 12345","Bemerkung eins, mit Komma; und","zwei \n ist kein Zeilenende äöü"' \
  > "$scratch/voll.csv"
"$daten" import "$scratch/voll.csv" "$scratch/VOLL.ADR" 2>/dev/null
"$daten" export "$scratch/VOLL.ADR" --format vcard -o "$scratch/cards/voll.vcf"
for f in "$fixtures"/*.vcf; do
  name=$(basename "$f" .vcf)
  "$daten" import "$f" "$scratch/$name.ADR" 2>/dev/null
  "$daten" export "$scratch/$name.ADR" --format vcard -o "$scratch/cards/$name.vcf"
done
cards=$(cat "$scratch"/cards/*.vcf | grep -c '^BEGIN:VCARD' || true)
[ "$cards" -ge 12 ] || fail "only $cards cards exported"
grep -h '^UID:' "$scratch"/cards/*.vcf | sed 's/^UID://; s/\r$//' | sort > "$scratch/uids"
[ "$(wc -l < "$scratch/uids")" = "$cards" ] || fail "not every card has a UID"

# python-vobject: every card, its UID and full name; the demo's countries by name.
/usr/bin/python3 - "$scratch" <<'PY' || fail "python-vobject"
import glob, sys, vobject
scratch = sys.argv[1]
uids = []
for name in sorted(glob.glob(f"{scratch}/cards/*.vcf")):
    with open(name, encoding="utf-8", newline="") as f:
        for card in vobject.readComponents(f.read()):
            uids.append(card.uid.value)
            assert hasattr(card, "fn"), name
kunden = list(vobject.readComponents(open(f"{scratch}/cards/kunden.vcf", encoding="utf-8").read()))
assert kunden[0].adr.value.country == "Deutschland", kunden[0].adr.value
assert kunden[3].adr.value.country == "Österreich" and kunden[4].adr.value.country == "Schweiz"
assert kunden[2].org.value == ["Holzwurm & Söhne KG"], kunden[2].org.value
assert sorted(uids) == open(f"{scratch}/uids").read().split(), "vobject sees other UIDs"
print("python-vobject:", len(uids), "cards")
PY

missing=""
if [ -f "$npm/node_modules/ical.js/package.json" ] && command -v node >/dev/null; then
  NODE_PATH="$npm/node_modules" node - "$scratch" <<'JS' || fail "ical.js"
const ICAL = require("ical.js");
const fs = require("fs");
const scratch = process.argv[2];
const uids = [];
for (const name of fs.readdirSync(`${scratch}/cards`).sort()) {
  let parsed = ICAL.parse(fs.readFileSync(`${scratch}/cards/${name}`, "utf8"));
  if (typeof parsed[0] === "string") parsed = [parsed];
  for (const jcard of parsed) {
    const card = new ICAL.Component(jcard);
    const uid = card.getFirstPropertyValue("uid");
    if (!uid) throw new Error(`${name}: a card without UID`);
    if (card.getFirstPropertyValue("fn") === null) throw new Error(`${name}: a card without FN`);
    uids.push(uid);
  }
}
const kunden = ICAL.parse(fs.readFileSync(`${scratch}/cards/kunden.vcf`, "utf8")).map((j) => new ICAL.Component(j));
const adr = kunden[0].getFirstPropertyValue("adr");
if (adr[6] !== "Deutschland" || adr[2] !== "Musterstraße 12") throw new Error(`ADR ${JSON.stringify(adr)}`);
const expected = fs.readFileSync(`${scratch}/uids`, "utf8").split("\n").filter((u) => u);
if (JSON.stringify(uids.sort()) !== JSON.stringify(expected)) throw new Error("ical.js sees other UIDs");
console.log(`ical.js: ${uids.length} cards`);
JS
else
  missing="$missing ical.js (npm, scripts/deps.sh puts it under build/npm)"
fi

if command -v khard >/dev/null; then
  khard=$(command -v khard)
  # A vdir address book holds one card a file; each export is a book of its
  # own (khard takes a UID once over all its books, and the standard export
  # repeats the demo's cards).
  for f in "$scratch"/cards/*.vcf; do
    book="$scratch/books/$(basename "$f" .vcf)"
    mkdir -p "$book"
    awk -v dir="$book" '/^BEGIN:VCARD/ { n++ } { print > (dir "/card" n ".vcf") }' "$f"
    printf '[addressbooks]\n[[zpa]]\npath = %s\n[vcard]\nskip_unparsable = no\n' "$book" > "$book.conf"
    HOME="$scratch" timeout 60 "$khard" -c "$book.conf" list --parsable </dev/null > "$book.list" 2>"$book.err" ||
      fail "khard on $f: $(cat "$book.err")"
    [ ! -s "$book.err" ] || fail "khard on $f: $(cat "$book.err")"
    cut -f1 "$book.list" | sort > "$book.uids"
    grep '^UID:' "$f" | sed 's/^UID://; s/\r$//' | sort | cmp -s - "$book.uids" ||
      fail "khard lists other contacts than $f has: $(cat "$book.list")"
  done
  grep -q "	Holzwurm & Söhne KG	zpa" "$scratch/books/kunden.list" || fail "khard: no firm"
  HOME="$scratch" timeout 60 "$khard" -c "$scratch/books/kunden.conf" show --format yaml Mustermann </dev/null \
    > "$scratch/khard.show" 2>&1 || fail "khard show: $(cat "$scratch/khard.show")"
  grep -q "Deutschland" "$scratch/khard.show" || fail "khard does not show the country: $(cat "$scratch/khard.show")"
  echo "khard: $(cat "$scratch"/books/*.list | wc -l) contacts"
else
  missing="$missing khard (Debian)"
fi
if [ -n "$missing" ]; then
  echo "SKIPPED: not installed:$missing; run scripts/deps.sh as root" >&2
  exit 77
fi
echo "vcard readers: ok"
