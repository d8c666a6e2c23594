#!/bin/sh
# Installs what the build and the tests need on a Debian machine, when it is
# missing (only as root; otherwise it says what to install).
set -e
need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Printouts: cairo draws the PDF pages with a monospaced font found through
# fontconfig; the printout tests read the PDF back with poppler-utils.
# dpkg-dev and file: cpack finds the package dependencies; python3 and abook read
# what zpa-daten writes in its tests; groff-base and mandoc check the manual pages;
# lintian, desktop-file-utils and appstream check the package; libinih-dev reads
# the settings file ZPA.INI; cmark-gfm makes the handbook's HTML pages;
# LibreOffice Calc opens zpa-daten's spreadsheet form in a test, under a German locale;
# khard and python3-vobject read zpa-daten's vCards; lld links the release zpaprg
# with its code in session order.
for p in cmake ninja-build g++ lld libgtest-dev libgmock-dev libncurses-dev libvterm-dev locales tmux pkg-config \
         libcairo2-dev fonts-dejavu-core fontconfig poppler-utils dpkg-dev file python3 abook \
         groff-base lintian mandoc desktop-file-utils appstream libinih-dev cmark-gfm libreoffice-calc-nogui \
         khard python3-vobject; do
  have_pkg "$p" || need="$need $p"
done
# "checks": the code checks of scripts/check-code.sh need clang, clang-format
# and clang-tidy of LLVM 14 as well.
if [ "$1" = checks ]; then
  for p in clang-14 clang-format-14 clang-tidy-14; do have_pkg "$p" || need="$need $p"; done
fi
# npm brings ical.js for the vCard test; Node.js comes with its own npm.
command -v npm >/dev/null 2>&1 || need="$need nodejs npm"
if [ -n "$ZPA_DEPS_EXTRA" ]; then
  for p in $ZPA_DEPS_EXTRA; do have_pkg "$p" || need="$need $p"; done
fi
if [ -n "$need" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$need"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $need >/dev/null
  else
    echo "Please install these Debian packages first:$need" >&2
    exit 1
  fi
fi

# The German locale the spreadsheet test opens LibreOffice in.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && [ "$(id -u)" = 0 ] && [ -f /etc/locale.gen ]; then
  sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

# The csv-spectrum suite's test files (each CSV with the JSON it must give)
# for the CSV reader's test, from the npm registry into the build folder.
spectrum="$(dirname "$0")/../build/cache/csv-spectrum"
if [ ! -f "$spectrum/package/package.json" ]; then
  if command -v npm >/dev/null 2>&1; then
    mkdir -p "$spectrum"
    (cd "$spectrum" && npm pack csv-spectrum@2.0.0 --silent >/dev/null 2>&1 && tar xzf csv-spectrum-2.0.0.tgz) ||
      echo "csv-spectrum could not be fetched with npm; its test is skipped" >&2
  else
    echo "npm is missing: the csv-spectrum test is skipped" >&2
  fi
fi

# ical.js, the vCard parser of web address books, from the npm registry into
# the build folder (never committed); without it the vCard test says it skips.
npm_dir=${ZPA_NPM_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/cache/npm}
if [ ! -f "$npm_dir/node_modules/ical.js/package.json" ] && command -v npm >/dev/null 2>&1; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --loglevel=error ical.js@2 >/dev/null ||
    echo "ical.js could not be installed from npm; the vCard readers test will be skipped" >&2
fi
