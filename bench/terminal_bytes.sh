#!/bin/sh
# Bytes written to the terminal per typed character while a line is typed into
# the editor: zpaprg with its frame writer, and GNU nano typing the same line
# into an empty file. Both in an 80x25 pseudo-terminal with TERM=xterm-256color.
#
#   sh bench/terminal_bytes.sh [BUILD_DIR]      (default: build/default)
#
# Needs zpaprg and mkdemo built in BUILD_DIR and a C++ compiler; installs nano
# with apt-get when it is missing and the script runs as root.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build/default}
zpaprg=$build/src/host/terminal/zpaprg
if [ ! -x "$zpaprg" ]; then
  echo "terminal_bytes: $zpaprg is missing; build zpaprg first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++20 -o "$work/terminal_pty" "$here/terminal_pty.cpp" -lutil
sh "$root/tools/make-demo.sh" "$build" "$work/demo" >/dev/null

line='Sehr geehrte Damen und Herren, vielen Dank für Ihren Brief.'
export TERM=xterm-256color
export LANG=C.UTF-8

# Main menu "3" opens the text menu, Enter its first item "Text": the editor.
zpa() {
  (cd "$work/demo" && "$work/terminal_pty" --setup 3 --setup '\r' --setup '\r' --type "$line" -- "$zpaprg")
}
summary() {
  printf '%-34s median %5s   mean %5s   total %5s\n' "$1" \
    "$(sed -n 's/^median //p' "$2")" "$(sed -n 's/^mean //p' "$2")" "$(sed -n 's/^total //p' "$2")"
}

zpa > "$work/own.txt"

if ! command -v nano >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  apt-get install -y nano >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y nano >/dev/null 2>&1; } || true
fi

echo "bytes per typed character ($(grep -vc "^\(start\|median\|mean\|total\) " "$work/own.txt") characters typed):"
summary "zpaprg" "$work/own.txt"
if command -v nano >/dev/null 2>&1; then
  "$work/terminal_pty" --type "$line" --quit '\x18n' -- nano --ignorercfiles "$work/empty.txt" > "$work/nano.txt"
  summary "$(nano --version | head -n 1 | sed 's/^ *//')" "$work/nano.txt"
else
  echo "nano: not installed (run as root to install it)"
fi
