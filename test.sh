#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -e
cd "$(dirname "$0")"
sh scripts/deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test "$@"
