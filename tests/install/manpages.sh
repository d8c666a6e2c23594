#!/bin/sh
# Every manual page formats without a warning in groff and in mandoc (whose
# style notes, such as long source lines, do not count), and each names its
# program.
set -e
dir=$1
status=0
for page in "$dir"/*.1 "$dir"/*.5; do
  warnings=$(groff -K utf8 -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    status=1
  fi
  # mandoc reads the date of .TH, or says it cannot.
  warnings=$(mandoc -T lint -W warning "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$warnings"
    status=1
  fi
  name=$(basename "$page" | sed 's/\.[0-9]$//')
  if ! groff -K utf8 -man -Tutf8 -P -bcou "$page" 2>/dev/null | grep -q "^BEZEICHNUNG"; then
    echo "$page: no section BEZEICHNUNG"
    status=1
  fi
  if ! head -n 3 "$page" | grep -qi "^\.TH $name "; then
    echo "$page: .TH does not name $name"
    status=1
  fi
done
exit $status
