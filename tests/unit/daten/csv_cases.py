# python3 csv_cases.py CSV_ROWS DIR: every CSV of the csv-spectrum suite in DIR
# (csvs/NAME.csv against json/NAME.json, a list of objects keyed by the first
# row) gives through zpa-daten's reader the rows its JSON says. Blank lines
# are no rows, as the import takes them.
import json, os, subprocess, sys

reader, folder = sys.argv[1], sys.argv[2]
if not os.path.isdir(os.path.join(folder, "csvs")):
    print(f"csv-spectrum not in {folder} (scripts/deps.sh fetches it)")
    sys.exit(77)
# The suite's own slips, checked against its CSV by hand: location_coordinates'
# JSON is one object, not a list of them, and names another phone number than
# its CSV has (the file is there for the quotes inside unquoted fields).
WRONG_IN_THE_SUITE = {"location_coordinates": {"Contact Phone Number"}}
failed = 0
names = sorted(n[:-4] for n in os.listdir(os.path.join(folder, "csvs")) if n.endswith(".csv"))
for name in names:
    run = subprocess.run([reader, os.path.join(folder, "csvs", name + ".csv")], capture_output=True, text=True)
    with open(os.path.join(folder, "json", name + ".json"), encoding="utf-8") as f:
        expected = json.load(f)
    if run.returncode != 0:
        print(f"FAIL {name}: {run.stderr.strip()}")
        failed += 1
        continue
    if isinstance(expected, dict):
        expected = [expected]
    rows = [r for r in json.loads(run.stdout) if r != [""]]
    heading, records = rows[0], rows[1:]
    got = [dict(zip(heading, r)) for r in records]
    for key in WRONG_IN_THE_SUITE.get(name, ()):
        for record in got + expected:
            record.pop(key, None)
    if got != expected or any(len(r) != len(heading) for r in records):
        print(f"FAIL {name}:\n  got      {got}\n  expected {expected}")
        failed += 1
    else:
        print(f"ok {name}")
print(f"{len(names) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
