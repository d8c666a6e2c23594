#!/bin/sh
# Start-up and memory of zpaprg against GNU nano, side by side: each starts in
# an 80x25 pseudo-terminal and is timed from its start to its first complete
# screen (zpaprg: the main menu with "Ich bin nun bereit"; nano on an empty
# file: its help lines with "^X Exit"); peak memory is the program's own
# maximum resident set. The two run in turn, RUNS times; the ratio is taken
# pair by pair. Installs nano with apt-get when it is missing and this runs as root.
#
#   sh bench/terminal_startup.sh [RUNS]      (BUILD=build dir, default build/default)
. "$(dirname "$0")/common.sh"
runs=${1:-30}
if ! command -v nano >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  apt-get install -y nano >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y nano >/dev/null 2>&1; } || true
fi
command -v nano >/dev/null 2>&1 || { echo "terminal_startup: nano is not installed" >&2; exit 1; }
: > "$work/zt"; : > "$work/nt"; : > "$work/zm"; : > "$work/nm"; : > "$work/r"
for i in $(seq "$runs"); do
  (cd "$work/demo" && "$pty" --expect 'Ich bin nun bereit' --mark screen -- "$zpaprg") > "$work/out"
  z=$(value screen "$work/out"); value peak_rss_kb "$work/out" >> "$work/zm"
  "$pty" --expect '^X Exit' --mark screen -- nano --ignorercfiles "$work/empty.txt" > "$work/out"
  n=$(value screen "$work/out"); value peak_rss_kb "$work/out" >> "$work/nm"
  echo "$z" >> "$work/zt"; echo "$n" >> "$work/nt"; ratio "$z" "$n" >> "$work/r"; echo >> "$work/r"
done
printf 'first complete screen: zpaprg median %s ms, nano median %s ms, zpaprg/nano median of pairs %s (%s runs)\n' \
  "$(median "$work/zt")" "$(median "$work/nt")" "$(median "$work/r")" "$runs"
printf 'peak memory: zpaprg median %s kB, nano median %s kB (%s)\n' "$(median "$work/zm")" "$(median "$work/nm")" \
  "$(nano --version | head -n 1 | sed 's/^ *//')"
