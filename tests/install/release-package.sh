#!/bin/sh
# sh release-package.sh SOURCE_DIR WORK
# The package as it is handed out: the release build (the default preset, in
# WORK/build, kept between runs so that only what changed is built again),
# installed and run as installed.sh does, then checked as Debian checks its
# packages: every program hardened, the changelog readable, and lintian quiet
# but for the static zpaprg's tags the README names.
set -eu
source=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
build="$work/build"
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source" --preset default -B "$build" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configuring the release build"; }
fi
cmake --build "$build" --parallel "${ZPA_RELEASE_JOBS:-4}" > "$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "building the release build"; }

# Every compilation with the stack protector and the checked functions (the
# static zpaprg keeps no trace of them lintian could read).
commands=$(grep -c '"command":' "$build/compile_commands.json")
hardened=$(grep '"command":' "$build/compile_commands.json" |
           grep -- '-O2' | grep -- '-fstack-protector-strong' | grep -c -- '-D_FORTIFY_SOURCE=2' || true)
[ "$commands" -gt 0 ] && [ "$hardened" -eq "$commands" ] ||
  fail "$((commands - hardened)) of $commands compilations without -O2, -fstack-protector-strong, -D_FORTIFY_SOURCE=2"

sh "$source/tests/install/installed.sh" "$build" "$work/scratch" deb
deb=$(ls "$work"/scratch/out/zpa_*.deb)
root="$work/scratch/root"

# Position-independent, relocations resolved at start and then read-only.
for program in zpaprg zpa-replay zpa-daten velutil; do
  elf="$root/usr/bin/$program"
  readelf -hW "$elf" | grep -q "Type: *DYN" || fail "$program is not position-independent"
  readelf -lW "$elf" | grep -q "GNU_RELRO" || fail "$program has no read-only relocations (-z relro)"
  readelf -dW "$elf" | grep -q "FLAGS_1.*NOW" || fail "$program does not bind at start (-z now)"
done
for program in zpa-replay zpa-daten velutil; do
  readelf --dyn-syms -W "$root/usr/bin/$program" | grep -q "__stack_chk_fail" ||
    fail "$program has no stack protector"
done

zcat "$root/usr/share/doc/zpa/changelog.gz" > "$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's last version is not the package's"

# lintian with the overrides shown: they prove it read the package (German
# words its English spelling check stumbles on). The static zpaprg carries the
# libraries it was linked with: those tags stay, the README says why.
lintian -I --pedantic --show-overrides "$deb" > "$work/lintian.txt" 2> "$work/lintian.err" || true
grep -q "^O: zpa: spelling-error-in-binary Programm" "$work/lintian.txt" ||
  { cat "$work/lintian.txt" "$work/lintian.err"; fail "lintian did not check the package"; }
if file "$root/usr/bin/zpaprg" | grep -q "static-pie linked"; then
  static='^E: zpa: embedded-library [a-z0-9]* \[usr/bin/zpaprg\]$
^W: zpa: shared-library-lacks-prerequisites \[usr/bin/zpaprg\]$
^I: zpa: spelling-error-in-binary \(befor before\|guassian Gaussian\|ofthe of the\|withthe with the\) \[usr/bin/zpaprg\]$'
else
  static='^$'
fi
left=$(grep -v '^[ON]: ' "$work/lintian.txt" | grep -v "$static" || true)
[ -z "$left" ] || fail "lintian:
$left"
errors=$(grep -v "running with root privileges is not recommended" "$work/lintian.err" || true)
[ -z "$errors" ] || fail "lintian: $errors"
echo "release package: ok"
