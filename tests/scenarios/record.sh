#!/bin/sh
# Writes <name>.expected for scenarios from what the current build does:
#   sh tests/scenarios/record.sh BUILD_DIR NAME...     (NAME without .keys)
# Read the result before you commit it: it becomes the truth the test compares against.
set -e
if [ $# -lt 2 ]; then
  echo "Usage: sh tests/scenarios/record.sh BUILD_DIR NAME..." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
for name in "$@"; do
  name=${name%.keys}
  name=${name##*/}
  if [ ! -f "$here/$name.keys" ]; then
    echo "record: $here/$name.keys does not exist" >&2
    exit 2
  fi
  cmake -DREPLAY="$build/src/host/replay/zpa-replay" -DMKDEMO="$build/tools/mkdemo" \
    -DSCREENS="$build/screens" -DSCENARIOS="$here" -DNAME="$name" \
    -DWORK="$build/tests/scenarios/$name" -DRECORD=ON -P "$here/RunScenario.cmake"
done
