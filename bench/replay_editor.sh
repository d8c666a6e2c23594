#!/bin/sh
# Keys per second of the zpa-replay binary, whole process: a 100 000-key script
# that opens the editor (main menu 3, text menu Text) and types, scrolls, pages,
# inserts and deletes lines, then leaves the program. The same script as
# replay_editor_bench.cpp.
#   sh bench/replay_editor.sh BUILD_DIR [RUNS]      (use an optimised build: --preset bench)
set -e
if [ $# -lt 1 ]; then
  echo "Usage: sh bench/replay_editor.sh BUILD_DIR [RUNS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${2:-5}
replay=$build/src/host/replay/zpa-replay
[ -x "$replay" ] || { echo "replay_editor: $replay is missing; build zpa-replay first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
sh "$here/tools/make-demo.sh" "$build" "$work/data" >/dev/null

# One round is exactly 100 keys; 1000 rounds, plus 3 keys to get in and 6 to get out.
round='Lorem ipsum dolor sit amet, consectetur.<Enter><F7>zweite Zeile<Down*5><Up*3><PgDn><PgUp>'
round=$round'<Ins>xyz<Ins><Del*3><BS*2><C-End><F8><Home><End><C-PgDn><C-PgUp><C-Right><C-Left>'
round=$round'<Right*10><Left*5><Tab><S-Tab><Enter>'
{
  printf '3<Enter><Enter>'
  i=0
  while [ $i -lt 1000 ]; do
    printf '%s' "$round"
    i=$((i + 1))
  done
  printf '<Esc><Esc>j<Enter>0<Enter>'
} >"$work/editor.keys"
keys=100009

run=1
: >"$work/times"
while [ "$run" -le "$runs" ]; do
  start=$(date +%s.%N)
  "$replay" --dir "$work/data" --date 1990-06-01 --out "$work/out.txt" "$work/editor.keys"
  end=$(date +%s.%N)
  grep -q '^! end ended$' "$work/out.txt" || { echo "replay_editor: the script did not end the program" >&2; exit 1; }
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }' >>"$work/times"
  run=$((run + 1))
done
sort -n "$work/times" | awk -v keys="$keys" -v runs="$runs" '
  { t[NR] = $1 }
  END {
    median = t[int((NR + 1) / 2)]
    printf "zpa-replay, %d keys through the editor, %d runs\n", keys, runs
    printf "  best   %.3f s  %8.0f keys/s\n", t[1], keys / t[1]
    printf "  median %.3f s  %8.0f keys/s\n", median, keys / median
  }'
