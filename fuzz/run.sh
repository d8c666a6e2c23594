#!/bin/bash
# Runs the fuzz targets with libFuzzer, each for a set time, and prints per
# target the inputs run and the crashes found.
#
#   fuzz/run.sh [-t SECONDS] [-n INPUTS] [-j PARALLEL] [TARGET...]
#
# -t  seconds per target at most (default 60); -n  a target stops after this
# many inputs (default: none, only the time counts); -j  targets run at the
# same time (default 4). Without TARGET names every target runs. Builds the fuzz preset
# first (clang; scripts/deps.sh installs it when it is missing). Each target
# grows its working corpus in build/fuzz/work/TARGET from the seeds in
# fuzz/corpus/TARGET; an input that crashes is written to fuzz/crashes/TARGET/,
# from where the test suite replays it on every run. Logs: build/fuzz/logs/.
set -e
cd "$(dirname "$0")/.."
seconds=60
runs=-1
parallel=4
while getopts "t:n:j:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "usage: fuzz/run.sh [-t SECONDS] [-n INPUTS] [-j PARALLEL] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

ZPA_DEPS_EXTRA="clang libclang-rt-14-dev" sh scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/work build/fuzz/logs
# The targets write their files into a directory of their own under TMPDIR; in
# memory, the syncs of every save cost nothing and the runs go several times faster.
if [ -z "$TMPDIR" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
runTarget() {
  local target=$1
  mkdir -p "build/fuzz/work/$target" "fuzz/crashes/$target"
  # A crash ends the run of its target; the others go on.
  "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="fuzz/crashes/$target/" \
    "build/fuzz/work/$target" "fuzz/corpus/$target" >"build/fuzz/logs/$target.log" 2>&1 || true
}
running=0
for target in "${targets[@]}"; do
  runTarget "$target" &
  running=$((running + 1))
  if [ $running -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf "%-18s %8s %12s %9s %8s\n" target seconds inputs inputs/s crashes
status=0
for target in "${targets[@]}"; do
  log="build/fuzz/logs/$target.log"
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  crashes=$(grep -c -E "^==[0-9]+==ERROR|^SUMMARY: (Address|Undefined|libFuzzer)|runtime error:|ERROR: libFuzzer" "$log" || true)
  [ "$crashes" = 0 ] || status=1
  rate="-"
  [ -n "$time" ] && [ "$time" -gt 0 ] && rate=$((${inputs:-0} / time))
  printf "%-18s %8s %12s %9s %8s\n" "$target" "${time:-?}" "${inputs:-?}" "$rate" "$crashes"
done
exit $status
