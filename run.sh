#!/bin/sh
# Builds the office program and starts it in the demo data directory ./demo
# (made once; delete it for a fresh one).
set -e
cd "$(dirname "$0")"
sh scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
[ -d demo ] || sh tools/make-demo.sh build/default demo
cd demo
exec ../build/default/src/host/terminal/zpaprg "$@"
