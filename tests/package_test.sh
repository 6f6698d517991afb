#!/bin/sh
# The Debian package: cpack builds it from the build directory, lintian finds no error and no
# warning in it, its metadata is right, it holds the program, the manual page and the manual as
# the text FRQTALLY.DOC, the copyright file, the changelog and the examples, and the program
# taken out of it with dpkg-deb -x runs: the help screen, --help naming the packaged
# FRQTALLY.DOC, --check and the main job on a copy of the packaged example node.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build=${1:?usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION}
src=${2:?usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION}
version=${3:?usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION}
. "$(dirname "$0")/script_prelude.sh"
need_tools "Debian: cmake, dpkg, dpkg-dev, file, lintian" cpack dpkg-deb dpkg-shlibdeps file lintian

# The package goes to the temporary directory, not into the build directory.
if ! (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") \
    >"$tmp/cpack.out" 2>&1; then
  cat "$tmp/cpack.out"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
set -- "$tmp"/out/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  ls -l "$tmp/out"
  echo "FAIL: expected one .deb, found: $*"
  exit 1
fi
deb=$1
echo "package: $(basename "$deb")"

# Debian's own check of the package: any error or warning is a finding (tags that cannot apply
# to a package built outside the archive are overridden in the package itself).
if ! lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$tmp/lintian.out" 2>&1; then
  grep -v 'running with root privileges' "$tmp/lintian.out"
  fail "lintian finds errors or warnings"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = frqtally ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
case "$(field Depends)" in
  *libc6*) ;;
  *) fail "Depends, found by dpkg-shlibdeps, lacks libc6: '$(field Depends)'" ;;
esac
maintainer=$(sed -n 's/^FRQTALLY_DEB_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ -n "$maintainer" ] && [ "$(field Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is '$(field Maintainer)', FRQTALLY_DEB_MAINTAINER '$maintainer'"
[ -n "$(field Section)" ] || fail "no Section"
description=$(field Description)
[ "$(echo "$description" | wc -l)" -ge 3 ] || fail "no long description: '$description'"

# The files, compared with what the source tree holds.
dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
root=$tmp/root
[ -x "$root/usr/bin/frqtally" ] || fail "no executable /usr/bin/frqtally"
doc=$root/usr/share/doc/frqtally
gzip -9n -c "$src/doc/frqtally.1" | cmp -s - "$root/usr/share/man/man1/frqtally.1.gz" ||
  fail "/usr/share/man/man1/frqtally.1.gz is not doc/frqtally.1 compressed with gzip -9n"
cmp -s "$build/FRQTALLY.DOC" "$doc/FRQTALLY.DOC" ||
  fail "/usr/share/doc/frqtally/FRQTALLY.DOC is not the manual as the build renders it"
grep -q '^EXIT STATUS$' "$doc/FRQTALLY.DOC" || fail "FRQTALLY.DOC holds no EXIT STATUS section"
LC_ALL=C grep -q '[^[:print:]]' "$doc/FRQTALLY.DOC" &&
  fail "FRQTALLY.DOC is no plain text: $(LC_ALL=C grep -n '[^[:print:]]' "$doc/FRQTALLY.DOC" | head -1)"
[ "$(head -1 "$doc/copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
[ "$(zcat "$doc/changelog.Debian.gz" | head -1)" = \
  "frqtally ($version) unstable; urgency=medium" ] ||
  fail "changelog.Debian.gz does not begin with the package's version"
examples=$doc/examples
(cd "$src/examples" && find node -type f && ls frqtally.*) | sort >"$tmp/want.txt"
(cd "$examples" 2>/dev/null && find . -type f | sed 's|^\./||') | sort >"$tmp/have.txt"
cmp -s "$tmp/want.txt" "$tmp/have.txt" || {
  fail "the packaged examples differ from examples/:"
  diff "$tmp/want.txt" "$tmp/have.txt"
}
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$root/usr/share/man/man1/frqtally.1.gz" 2>/dev/null |
    grep -q 'EXIT STATUS' || fail "the packaged manual page does not render"
fi

# The packaged program: the help screen...
mkdir "$tmp/empty"
help=$(cd "$tmp/empty" && "$root/usr/bin/frqtally" "/?" </dev/null)
code=$?
[ $code -eq 0 ] || fail "frqtally /? ended with $code"
echo "$help" | grep -q 'This is utility for updating download counters' ||
  fail "frqtally /? shows no help: $help"
# The help screen sends the sysop to FRQTALLY.DOC; --help says where it is.
options=$("$root/usr/bin/frqtally" --help </dev/null)
echo "$options" | grep -Fxq "The manual as text: $doc/FRQTALLY.DOC" ||
  fail "frqtally --help does not name $doc/FRQTALLY.DOC: $(echo "$options" | tail -3)"

# ...and the main job on a copy of the packaged example node.
cp -r "$examples/node" "$tmp/node"
out=$(cd "$tmp/node" && "$root/usr/bin/frqtally" --check </dev/null)
[ "$out" = "FRQTALLY.CTL: no problem found" ] || fail "--check on the example node: $out"
out=$(cd "$tmp/node" && "$root/usr/bin/frqtally" </dev/null)
code=$?
[ $code -eq 0 ] || fail "the run on the example node ended with $code: $out"
echo "$out" | grep -q '^Summary: [1-9][0-9]* freqed files\.$' ||
  fail "the run on the example node counted nothing: $out"
changed=0
for list in $(cd "$examples/node" && find . -name FILES.BBS); do
  cmp -s "$examples/node/$list" "$tmp/node/${list%.BBS}.BAK" || fail "$list: FILES.BAK is not the old list"
  cmp -s "$examples/node/$list" "$tmp/node/$list" || changed=$((changed + 1))
  [ -e "$tmp/node/$(dirname "$list")/FRQTY\$!\$.TMP" ] && fail "$list: FRQTY\$!\$.TMP left behind"
done
[ $changed -ge 1 ] || fail "no FILES.BBS of the example node changed"
[ -s "$tmp/node/LOGEVENT.DAT" ] || fail "the run stored no last event"

[ $failures -eq 0 ] && echo "package: OK"
[ $failures -eq 0 ]
