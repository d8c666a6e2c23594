#!/bin/sh
# The record search in zpaprg through a pseudo-terminal against grep -c on the
# same file: an address file of 32 767 records (8 MB) in which only the last
# record holds the term, and a term that no record holds. zpaprg is timed from
# its start to the answer on the screen (start-up, the keys to the address
# screen and the search itself); grep from its start to its end. Both run in
# turn, RUNS times, and the ratio is taken pair by pair.
#
#   sh bench/terminal_search.sh [RUNS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
runs=${1:-15}
data=$work/demo
file=$data/KUNDEN.ADR
# Record 1 holds the last record's number, record 2 the standard values; the
# data records are alike but for the last one.
record() { printf '%-10s%-20s%-20s%-30s%-30s%-2s%-4s%-24s%-40s%-14s%-31s%-31s' "$@"; }
{
  printf '%-256s' ' 32767'
  printf '%-256s' ''
  yes "$(record Herrn Max Mustermann '' 'Musterstr. 12' D 4711 Musterstadt 'Sehr geehrter Herr Mustermann,' 0471/123456 '' '')" |
    head -n 32764 | tr -d '\n'
  record Frau Erika Zebrastreifen '' 'Weg 1' D 1234 Ort 'Sehr geehrte Frau Zebrastreifen,' '' '' ''
} > "$file"

search() {  # TERM ANSWER
  (cd "$data" && "$pty" --expect 'Ich bin nun bereit' --send '1\r' --expect 'F10  suchen' --send '\e[21~' \
    --expect 'Suchen nach' --send "$1\r" --expect "$2" --mark total -- "$zpaprg")
}
grepping() {
  "$pty" --exit --mark total -- grep -c "$1" "$file"
}

for what in found notfound; do
  if [ $what = found ]; then term=Zebrastreifen answer='weiter suchen'; else term=Nirgendwo answer='nicht (mehr) gefunden'; fi
  : > "$work/z" ; : > "$work/g" ; : > "$work/r"
  for i in $(seq "$runs"); do
    z=$(search "$term" "$answer" > "$work/out" && value total "$work/out")
    g=$(grepping "$term" > "$work/out" && value total "$work/out")
    echo "$z" >> "$work/z"; echo "$g" >> "$work/g"; ratio "$z" "$g" >> "$work/r"; echo >> "$work/r"
  done
  printf '%-9s zpaprg median %7s ms   grep -c median %7s ms   zpaprg/grep median of pairs %s (%s runs)\n' \
    "$what" "$(median "$work/z")" "$(median "$work/g")" "$(median "$work/r")" "$runs"
done
