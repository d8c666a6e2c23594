#!/bin/sh
# Prepares the demo data directory: sh tools/make-demo.sh BUILD_DIR DEMO_DIR
# Copies the screen images from BUILD_DIR/screens and writes the demo data with
# BUILD_DIR/tools/mkdemo. Data files already in DEMO_DIR are kept.
set -e
if [ $# -ne 2 ]; then
  echo "Usage: sh tools/make-demo.sh BUILD_DIR DEMO_DIR" >&2
  exit 2
fi
build=$1
demo=$2
for f in START.ZPA MEM.ZPA; do
  if [ ! -f "$build/screens/$f" ]; then
    echo "make-demo: $build/screens/$f is missing; build the project first" >&2
    exit 1
  fi
done
if [ ! -x "$build/tools/mkdemo" ]; then
  echo "make-demo: $build/tools/mkdemo is missing; build the project first" >&2
  exit 1
fi
mkdir -p -- "$demo"
cp -- "$build/screens/START.ZPA" "$build/screens/MEM.ZPA" "$demo/"
"$build/tools/mkdemo" "$demo"
