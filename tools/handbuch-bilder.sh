#!/bin/sh
# The pictures of the handbook, made by the program itself:
#
#   sh tools/handbuch-bilder.sh BUILD_DIR           writes docs/handbuch/bilder/*.snap and *.png
#   sh tools/handbuch-bilder.sh --check BUILD_DIR   fails when a screen no longer matches its .snap
#
# Every docs/handbuch/bilder/NAME.keys runs through zpa-replay (--attrs) on a
# fresh demo data directory (tools/make-demo.sh). Each snapshot with a label,
# <snap LABEL>, is kept as LABEL.snap (the text and attributes of the screen),
# and LABEL.png is drawn from that file with zpa-replay --from-snapshot, so a
# picture is always the picture of its stored snapshot. A script's first line
# may give options (<# options: --printer pdf:pdf>), its second line files to
# take out of the demo directory before the run (<# remove: CONFIG.ZPA>);
# <# end: LABEL> anywhere keeps the screen the run ends with as LABEL (for a
# run the program ends by itself before any key).
# <# data: init FILE...> makes the data directory with zpaprg --init instead,
# the way a new user has it (with ZPA.INI), and copies the FILEs (say
# KUNDEN.ADR ARTIKEL.ART) from the demo data into it.
# <# zpa-daten: ARGUMENTS> runs zpa-daten in the data directory before the
# replay (one line each, in their order; the arguments are split at blanks,
# without quotes), with the handbook's example files
# (bilder/*.csv, bilder/*.vcf) copied there first.
# The first page of a PDF printout a script makes becomes NAME-ausdruck.png
# (pdftoppm). ZPA_REPLAY, ZPA_ZPAPRG and ZPA_DATEN name another zpa-replay,
# zpaprg and zpa-daten than BUILD_DIR's.
set -e
check=no
if [ "$1" = --check ]; then
  check=yes
  shift
fi
if [ $# -ne 1 ]; then
  echo "Usage: sh tools/handbuch-bilder.sh [--check] BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
bilder=$root/docs/handbuch/bilder
replay=${ZPA_REPLAY:-$build/src/host/replay/zpa-replay}
zpaprg=${ZPA_ZPAPRG:-$build/src/host/terminal/zpaprg}
daten=${ZPA_DATEN:-$build/src/daten/zpa-daten}
for program in "$replay" "$zpaprg" "$daten"; do
  if [ ! -x "$program" ]; then
    echo "handbuch-bilder: $program is missing; build the project first" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

failed=0
made=$work/made
: >"$made"
for keys in "$bilder"/*.keys; do
  [ -f "$keys" ] || continue
  name=$(basename "$keys" .keys)
  data=$work/$name/data
  init=$(sed -n 's/^<# data: init\(.*\)>$/x\1/p' "$keys" | head -n 1)
  if [ -n "$init" ]; then
    sh "$root/tools/make-demo.sh" "$build" "$work/$name/demo" >/dev/null
    "$zpaprg" --init "$data" >/dev/null
    for file in ${init#x}; do cp -- "$work/$name/demo/$file" "$data/$file"; done
  else
    sh "$root/tools/make-demo.sh" "$build" "$data" >/dev/null
  fi
  mkdir -p "$data/pdf" "$work/$name/snap"
  options=$(sed -n '1s/^<# options: \(.*\)>$/\1/p' "$keys")
  for file in $(sed -n '2s/^<# remove: \(.*\)>$/\1/p' "$keys"); do rm -f -- "$data/$file"; done
  endlabel=$(sed -n 's/^<# end: \(.*\)>$/\1/p' "$keys" | head -n 1)
  if grep -q '^<# zpa-daten: .*>$' "$keys"; then
    for example in "$bilder"/*.csv "$bilder"/*.vcf; do
      if [ -f "$example" ]; then cp -- "$example" "$data/"; fi
    done
    # shellcheck disable=SC2086 # the arguments are words
    if ! sed -n 's/^<# zpa-daten: \(.*\)>$/\1/p' "$keys" | while read -r arguments; do
      (cd "$data" && "$daten" $arguments 2>"$work/$name/daten.err") || {
        cat "$work/$name/daten.err" >&2
        exit 1
      }
    done; then
      echo "handbuch-bilder: $name.keys: zpa-daten failed" >&2
      failed=1
      continue
    fi
  fi
  status=0
  # shellcheck disable=SC2086 # the options are words
  (cd "$data" && "$replay" --dir . --date 1990-06-01 --attrs --out "$work/$name/out" $options "$keys") ||
    status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "handbuch-bilder: $name.keys: zpa-replay ended with status $status" >&2
    failed=1
    continue
  fi
  # One file per labelled snapshot: its header, 25 rows, "--- attrs", 25 rows.
  awk -v dir="$work/$name/snap" -v endlabel="$endlabel" '
    /^=== snap / {
      header = $0; label = $0
      sub(/^=== snap [0-9]+ /, "", label)
      at = index(label, " cursor ")
      label = (label ~ /^cursor / || at == 0) ? "" : substr(label, 1, at - 1)
      if (label == "end") label = endlabel
      left = 51
      if (label != "") { file = dir "/" label ".snap"; print header > file }
      next
    }
    left > 0 { left--; if (label != "") print > file; if (left == 0 && label != "") close(file) }
  ' "$work/$name/out"
  # A PDF printout is named by the clock (zpa-2027-01-04-132359-001.pdf); in
  # the stored screens the name is that of the demo's day at noon, so that a
  # message naming it stays the same from run to run (the same length, so the
  # rows keep their 80 cells).
  for snap in "$work/$name/snap"/*.snap; do
    [ -f "$snap" ] || continue
    sed -E 's/zpa-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-([0-9]{3})\.pdf/zpa-1990-06-01-120000-\1.pdf/g' "$snap" >"$snap.tmp"
    mv -- "$snap.tmp" "$snap"
  done
  for snap in "$work/$name/snap"/*.snap; do
    [ -f "$snap" ] || continue
    label=$(basename "$snap" .snap)
    if grep -qx "$label" "$made"; then
      echo "handbuch-bilder: the picture $label is made twice ($name.keys)" >&2
      failed=1
    fi
    echo "$label" >>"$made"
    if [ "$check" = yes ]; then
      if [ ! -f "$bilder/$label.snap" ]; then
        echo "handbuch-bilder: $label.snap ($name.keys) is not stored yet" >&2
        failed=1
      elif ! cmp -s "$snap" "$bilder/$label.snap"; then
        echo "handbuch-bilder: the screen of $label ($name.keys) is no longer the one of the handbook:" >&2
        diff -u "$bilder/$label.snap" "$snap" >&2 || true
        failed=1
      fi
    else
      cp -- "$snap" "$bilder/$label.snap"
      "$replay" --from-snapshot "$bilder/$label.snap" --png "$bilder/$label.png"
    fi
  done
  if [ "$check" = no ]; then
    for pdf in "$data/pdf"/*.pdf; do
      [ -f "$pdf" ] || continue
      pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$bilder/$name-ausdruck"
      break
    done
  fi
done

# A stored snapshot that no script makes any more belongs to no picture.
for stored in "$bilder"/*.snap; do
  [ -f "$stored" ] || continue
  label=$(basename "$stored" .snap)
  if ! grep -qx "$label" "$made"; then
    echo "handbuch-bilder: $label.snap is made by no script any more" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  [ "$check" = yes ] && echo "handbuch-bilder: make the pictures again: sh tools/handbuch-bilder.sh BUILD_DIR" >&2
  exit 1
fi
