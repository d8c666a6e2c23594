#!/bin/sh
# zpa-daten import of a full address file against a ten-line Python copy of
# the same CSV, side by side: 32 765 address rows (umlauts and §, 6.5 MB) read
# as CSV; zpa-daten writes the record file (with its syncs and the safe
# replacement of the file it replaces), Python's csv module writes the rows
# again as a UTF-8 CSV. Each is a whole process, wall time and peak memory
# (GNU time); the two run in turn, RUNS pairs, the ratio taken pair by pair.
#
#   sh bench/daten_import.sh [RUNS]      (BUILD=build dir, default build/default)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$(dirname "$here")/build/default}
runs=${1:-25}
daten="$build/src/daten/zpa-daten"
[ -x "$daten" ] || { echo "daten_import: $daten is missing; build it first (cmake --preset default)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here"/full_addresses.py "$work/full.csv"
cat > "$work/copy.py" <<'PY'
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as source:
    with open(sys.argv[2], "w", newline="", encoding="utf-8") as target:
        out = csv.writer(target)
        for row in csv.reader(source):
            out.writerow(row)
PY
"$daten" import "$work/full.csv" "$work/FULL.ADR" 2>"$work/reports"
[ ! -s "$work/reports" ] || { echo "the bench data do not fit:" >&2; head -n 3 "$work/reports" >&2; exit 1; }
python3 "$work/copy.py" "$work/full.csv" "$work/copy.csv"
cmp "$work/full.csv" "$work/copy.csv"

# The driver starts both the same way and times each from its start to its end.
python3 - "$runs" "$daten" "$work" <<'PY'
import os, statistics, subprocess, sys, time
runs, daten, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = {
    "zpa-daten": [daten, "import", f"{work}/full.csv", f"{work}/FULL.ADR", "--force"],
    "python3": ["python3", f"{work}/copy.py", f"{work}/full.csv", f"{work}/copy.csv"],
}
# GNU time (small itself) takes the peak memory: a child forked from this
# Python carries its memory into the figure until it execs.
def run(argv):
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"{work}/peak", *argv],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"daten_import: {argv[0]} ended with {done.returncode}")
    return seconds, int(open(f"{work}/peak").read().split()[-1])
seconds = {k: [] for k in commands}
memory = {k: [] for k in commands}
ratios = []
for _ in range(runs):
    for name, argv in commands.items():
        s, kb = run(argv)
        seconds[name].append(s)
        memory[name].append(kb)
    ratios.append(seconds["zpa-daten"][-1] / seconds["python3"][-1])
spread = lambda v, f: f"min {f(min(v))}  median {f(statistics.median(v))}  max {f(max(v))}"
load = os.getloadavg()
print(f"import of 32 765 address rows ({runs} pairs; load average {load[0]:.1f}, {load[1]:.1f}, {load[2]:.1f})")
for name in commands:
    print(f"  {name:9}  s: {spread(seconds[name], lambda x: f'{x:.3f}')}   peak kB: {spread(memory[name], lambda x: f'{x:.0f}')}")
print(f"  zpa-daten/python3, pair by pair  {spread(ratios, lambda x: f'{x:.2f}')}")
PY
cmp "$work/full.csv" "$work/copy.csv"
