#!/bin/sh
# Builds the office program and starts it in the demo data directory ./demo
# (made once; delete it for a fresh one). The screen images are refreshed from
# the build on every run; the data files in ./demo are never overwritten.
set -e
cd "$(dirname "$0")"
sh scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -d demo ]; then
  cp -- build/default/screens/START.ZPA build/default/screens/MEM.ZPA demo/
else
  sh tools/make-demo.sh build/default demo
fi
cd demo
exec ../build/default/src/host/terminal/zpaprg "$@"
