#!/bin/sh
# The code checks beside the tests: every C++ file formatted as .clang-format
# says, a clang build with the strict warnings as errors, and clang-tidy with
# .clang-tidy over the sources. Each can be run on its own:
#   sh scripts/check-code.sh format     (clang-format-14)
#   sh scripts/check-code.sh clang      (the test-clang preset: clang 14, -Werror)
#   sh scripts/check-code.sh tidy       (clang-tidy-14; builds the clang preset's
#                                        compile commands first)
# Without an argument all three run. The exit status is 1 when any fails.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh checks
jobs=$(nproc 2>/dev/null || echo 4)

check_format() {
  bad=$(git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run 2>&1 |
        sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$bad" ]; then
    echo "Not formatted as .clang-format says (clang-format-14 -i FILE):" >&2
    echo "$bad" | sed 's/^/  /' >&2
    return 1
  fi
  echo "format: every C++ file as .clang-format says"
}

configure_clang() {
  cmake --preset test-clang >/dev/null
}

check_clang() {
  configure_clang
  cmake --build --preset test-clang -j "$jobs"
  echo "clang: built with the strict warnings as errors"
}

check_tidy() {
  configure_clang
  files=$(git ls-files 'src/*.cpp' 'tools/*.cpp')
  if ! echo "$files" | xargs -P "$jobs" -n 4 clang-tidy-14 -p build/test-clang --quiet \
         >build/test-clang/tidy.log 2>&1; then
    grep -E "(warning|error):" build/test-clang/tidy.log | sort -u >&2
    echo "clang-tidy: findings above (.clang-tidy)" >&2
    return 1
  fi
  echo "tidy: no findings"
}

[ $# -eq 0 ] && set -- format clang tidy
status=0
for what in "$@"; do
  case "$what" in
    format) check_format || status=1 ;;
    clang) check_clang || status=1 ;;
    tidy) check_tidy || status=1 ;;
    *) echo "check-code.sh: unknown check $what (format, clang, tidy)" >&2; exit 2 ;;
  esac
done
exit $status
