#!/bin/sh
# sh installed.sh BUILD_DIR SCRATCH destdir|deb
# Installs the build into SCRATCH (cmake --install with DESTDIR, or cpack -G DEB
# and dpkg -x), then runs the installed programs the way a user would: the
# versions and helps, zpaprg --init, zpa-replay against the installed screens,
# zpa-daten on the installed demo data, the desktop's menu entry and AppStream
# metadata, and (for the package) its dependencies and a dpkg install and
# removal in a private dpkg root. The package stays in SCRATCH/out.
set -eu
build=$(cd "$1" && pwd)
scratch=$2
how=$3
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$how" = destdir ]; then
  DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
else
  (cd "$scratch" && cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >/dev/null) ||
    fail "cpack -G DEB"
  deb=$(ls "$scratch"/out/zpa_*.deb)
  dpkg-deb -x "$deb" "$scratch/root"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$depends" | grep -q "libc6" || fail "Depends has no libc6: $depends"
  # A static zpaprg carries the terminfo library; nothing else uses it.
  if ! file "$scratch/root/usr/bin/zpaprg" | grep -q "static-pie linked"; then
    echo "$depends" | grep -q "libncursesw6\|libtinfo6" || fail "Depends has no ncurses: $depends"
  fi
  echo "$depends" | grep -q "libcairo2" || fail "Depends has no cairo: $depends"
  echo "$depends" | grep -q "fonts-dejavu-core" || fail "Depends has not the font: $depends"
  file "$scratch/root/usr/bin/zpaprg" | grep -q "stripped" || fail "zpaprg is not stripped"
  file "$scratch/root/usr/bin/zpaprg" | grep -q "not stripped" && fail "zpaprg is not stripped"
  # Install and remove in a dpkg root of its own: every file goes, nothing is left over.
  db="$scratch/dpkgroot"
  mkdir -p "$db/var/lib/dpkg/info" "$db/var/lib/dpkg/updates"
  : > "$db/var/lib/dpkg/status"
  dpkg --root="$db" --log=/dev/null --force-depends --force-not-root --force-script-chrootless \
       -i "$deb" >/dev/null 2>&1 || fail "dpkg -i"
  [ -x "$db/usr/bin/zpaprg" ] || fail "dpkg -i installed no zpaprg"
  dpkg --root="$db" --log=/dev/null --force-depends --force-not-root --force-script-chrootless \
       -r zpa >/dev/null 2>&1 || fail "dpkg -r"
  left=$(find "$db/usr" -type f 2>/dev/null | head -n 5)
  [ -z "$left" ] || fail "dpkg -r left files: $left"
fi

root="$scratch/root"
for f in usr/bin/zpaprg usr/bin/zpa-replay usr/bin/velutil usr/bin/zpa-daten \
         usr/share/zpa/START.ZPA usr/share/zpa/MEM.ZPA usr/share/zpa/CONFIG.ZPA usr/share/zpa/STANDARD.TAB \
         usr/share/zpa/demo/KUNDEN.ADR usr/share/zpa/demo/ARTIKEL.ART usr/share/zpa/demo/BAUSTEIN.TBS \
         usr/share/zpa/demo/CONFIG.ZPA usr/share/zpa/demo/START.ZPA usr/share/doc/zpa/README.md \
         usr/share/doc/zpa/changelog.gz usr/share/doc/zpa/docs/data-directory.md usr/share/doc/zpa/copyright \
         usr/share/man/man1/zpaprg.1.gz usr/share/man/man1/zpa-replay.1.gz usr/share/man/man1/velutil.1.gz \
         usr/share/man/man1/zpa-daten.1.gz usr/share/man/man5/zpa-dateien.5.gz \
         usr/share/applications/org.example.zpa.desktop usr/share/metainfo/org.example.zpa.metainfo.xml; do
  [ -f "$root/$f" ] || fail "$f is not installed"
done
[ ! -e "$root/usr/share/zpa/doc" ] || fail "documentation outside /usr/share/doc/zpa"

# The desktop's program menu: an entry that opens zpaprg in a terminal, and
# its AppStream metadata, both as the desktop's own tools read them.
entry="$root/usr/share/applications/org.example.zpa.desktop"
report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx "Terminal=true" "$entry" || fail "the desktop entry does not open a terminal"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/usr/bin/$program" ] || fail "the desktop entry starts $program, which is not installed"
report=$(appstreamcli validate-tree --pedantic --no-net "$root/usr" 2>&1) || fail "appstreamcli validate-tree: $report"
grep -q "<launchable type=\"desktop-id\">org.example.zpa.desktop</launchable>" \
  "$root/usr/share/metainfo/org.example.zpa.metainfo.xml" || fail "the AppStream metadata names not the desktop entry"
bin="$root/usr/bin"
# Nothing of the build tree is needed: the build's own share folder is hidden meanwhile.
mv "$build/share" "$build/share.hidden"
trap 'mv "$build/share.hidden" "$build/share"' EXIT

[ "$("$bin/zpaprg" --version)" = "zpaprg (zPA) 2.14" ] || fail "zpaprg --version"
[ "$("$bin/zpa-replay" --version)" = "zpa-replay (zPA) 2.14" ] || fail "zpa-replay --version"
[ "$("$bin/velutil" --version)" = "velutil (zPA) 2.14" ] || fail "velutil --version"
[ "$("$bin/zpa-daten" --version)" = "zpa-daten (zPA) 2.14" ] || fail "zpa-daten --version"
"$bin/velutil" --help | grep -q "^Aufruf: velutil" || fail "velutil --help"
"$bin/zpaprg" --help | grep -q "ZPA_DIR" || fail "zpaprg --help names ZPA_DIR"

# A data directory from the installed templates, and the program run in it.
"$bin/zpaprg" --init "$scratch/briefe" >/dev/null || fail "zpaprg --init"
for f in START.ZPA MEM.ZPA CONFIG.ZPA STANDARD.TAB KUNDEN.ADR ARTIKEL.ART BAUSTEIN.TBS ZPA.INI DRUCKER.ZPA; do
  [ -f "$scratch/briefe/$f" ] || fail "--init made no $f"
done
cmp "$scratch/briefe/MEM.ZPA" "$root/usr/share/zpa/MEM.ZPA" || fail "--init MEM.ZPA differs"
[ "$(head -c 2 "$scratch/briefe/KUNDEN.ADR")" = " 2" ] || fail "KUNDEN.ADR is not an empty record file"
[ "$(wc -c < "$scratch/briefe/KUNDEN.ADR")" -eq 512 ] || fail "KUNDEN.ADR is not 512 bytes"
# --init=DIR as --init DIR.
if "$bin/zpaprg" --init="$scratch/briefe" >/dev/null 2>&1; then fail "--init over zPA files"; fi
"$bin/zpaprg" --init="$scratch/neu" >/dev/null && [ -f "$scratch/neu/CONFIG.ZPA" ] || fail "zpaprg --init=DIR"

script="$scratch/start.keys"
printf '<snap Hauptmenue>1<Enter><snap Adressen><Esc>0<Enter>' > "$script"
# A new directory asks before the program ends (ZPA.INI).
printf '<snap Hauptmenue>1<Enter><snap Adressen><Esc>0<Enter>j' > "$scratch/new.keys"
"$bin/zpa-replay" --dir "$scratch/briefe" --date 2026-12-24 --out "$scratch/replay.out" "$scratch/new.keys" ||
  fail "zpa-replay in the new data directory"
grep -q "Ich bin nun bereit" "$scratch/replay.out" || fail "zpa-replay: no ready message"
grep -q "A D R E S S E N" "$scratch/replay.out" || fail "zpa-replay: no address screen"
cp -r "$root/usr/share/zpa/demo" "$scratch/demo"
"$bin/zpa-replay" --dir "$scratch/demo" --date 2026-12-24 --out "$scratch/demo.out" "$script" ||
  fail "zpa-replay in the installed demo"

# zpa-daten on the installed demo data: out and back in, byte for byte.
"$bin/zpa-daten" export "$scratch/demo/KUNDEN.ADR" --standard -o "$scratch/k.csv"
"$bin/zpa-daten" import "$scratch/k.csv" "$scratch/K.ADR" --standard
cmp "$scratch/K.ADR" "$scratch/demo/KUNDEN.ADR" || fail "zpa-daten round trip"

# The real cause of a start failure follows the failure screen on standard error.
if command -v tmux >/dev/null 2>&1; then
  # A socket folder of the test's own (short enough for a socket path), removed
  # at the end, so that no run leaves a socket behind.
  sockdir=$(mktemp -d /tmp/zpa-install-XXXXXX)
  trap 'mv "$build/share.hidden" "$build/share"; rm -rf "$sockdir"' EXIT
  sock="$sockdir/s"
  env -u TMUX tmux -S "$sock" new-session -d -x 80 -y 25 \
    "ZPA_DIR='$scratch/leer' '$bin/zpaprg' 2>'$scratch/err.txt'; echo \$? > '$scratch/status.txt'"
  i=0
  while [ ! -s "$scratch/status.txt" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  env -u TMUX tmux -S "$sock" kill-server 2>/dev/null || true
  [ "$(cat "$scratch/status.txt")" = 1 ] || fail "start failure status $(cat "$scratch/status.txt")"
  grep -q "das Datenverzeichnis „$scratch/leer“ gibt es nicht" "$scratch/err.txt" ||
    fail "start failure line: $(cat "$scratch/err.txt")"
  # ZPA_DIR names the directory the program starts in.
  rm -f "$scratch/status.txt" "$scratch/briefe/TEST"
  env -u TMUX tmux -S "$sock" new-session -d -x 80 -y 25 \
    "cd /; ZPA_DIR='$scratch/briefe' '$bin/zpaprg'; echo \$? > '$scratch/status.txt'"
  i=0
  until env -u TMUX tmux -S "$sock" capture-pane -p -t 0 2>/dev/null | grep -q "Ich bin nun bereit"; do
    sleep 0.1
    i=$((i + 1))
    [ $i -lt 100 ] || { env -u TMUX tmux -S "$sock" kill-server; fail "zpaprg did not start in ZPA_DIR"; }
  done
  env -u TMUX tmux -S "$sock" send-keys -t 0 0 Enter j  # the new directory asks first
  i=0
  while [ ! -s "$scratch/status.txt" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  env -u TMUX tmux -S "$sock" kill-server 2>/dev/null || true
  [ "$(cat "$scratch/status.txt")" = 0 ] || fail "zpaprg in ZPA_DIR ended with $(cat "$scratch/status.txt")"
  [ -f "$scratch/briefe/TEST" ] || fail "zpaprg did not work in ZPA_DIR"
fi
echo "installed ($how): ok"
