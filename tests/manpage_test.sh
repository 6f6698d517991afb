#!/bin/sh
# The manual page: renders without a warning from groff or man, fits an 80-column terminal, and
# documents every control-file key and every exit code that the program has. Every version it
# names is the project's (CMakeLists.txt, given as VERSION).
# Usage: manpage_test.sh SOURCE_DIR VERSION
set -u
src=${1:?usage: manpage_test.sh SOURCE_DIR VERSION}
version=${2:?usage: manpage_test.sh SOURCE_DIR VERSION}
page=$src/doc/frqtally.1
. "$(dirname "$0")/script_prelude.sh"

# The version in the header line and wherever the page names the program with one; checked
# before the tools are looked for, since it needs none.
th_version=$(sed -n 's/^\.TH .*"frqtally \([0-9.]*\)".*/\1/p' "$page")
[ "$th_version" = "$version" ] || fail ".TH names version '$th_version', the project $version"
others=$(grep -noE '(frqtally|FRQTALLY) [0-9]+(\.[0-9]+)+' "$page" | awk -v v="$version" '$2 != v')
[ -z "$others" ] || fail "versions other than $version:" "$others"
[ $failures -eq 0 ] || exit 1

need_tools "Debian: groff-base, man-db" groff man

groff -man -ww -z "$page" 2>"$tmp/groff.err"
[ -s "$tmp/groff.err" ] && fail "groff warns:" && cat "$tmp/groff.err"

LC_ALL=C MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" >"$tmp/page.txt" \
  2>"$tmp/man.err"
[ -s "$tmp/man.err" ] && fail "man warns:" && cat "$tmp/man.err"
[ -s "$tmp/page.txt" ] || fail "man rendered nothing"

# Plain text without overstrike, so that the checks below see the words.
sed 's/.\x08//g' "$tmp/page.txt" >"$tmp/plain.txt"
long=$(awk 'length > 80' "$tmp/plain.txt")
[ -n "$long" ] && fail "lines wider than 80 columns:" && echo "$long"

section() {  # the rendered lines of one section, from its heading to the next
  awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name) } inside' "$tmp/plain.txt"
}

# Every key that the control-file reader applies has its own entry in THE CONTROL FILE.
keys=$(grep -o 'key == "[A-Z]*"' "$src/src/config/control_file.cc" | cut -d'"' -f2)
[ "$(echo "$keys" | wc -w)" -ge 12 ] || fail "could not find the program's keys in control_file.cc"
section "THE CONTROL FILE" >"$tmp/ctl.txt"
for key in $keys; do
  grep -Eq "^ {7}$key( |\$)" "$tmp/ctl.txt" || fail "key $key has no entry in THE CONTROL FILE"
done

# Every exit code: those the program ends with, the command line's, a run-time error and a
# break.
codes=$( (grep -rhoE 'EndRun\([0-9]+\)' "$src/src"
  grep -rhoE 'kExit[A-Za-z]+ = [0-9]+' "$src/src") | tr -dc '0-9\n' | sort -un)
[ "$(echo "$codes" | wc -w)" -ge 4 ] || fail "could not find the program's exit codes"
section "EXIT STATUS" >"$tmp/exit.txt"
for code in $codes 254 255; do
  grep -Eq "^ {7}$code +[A-Z]" "$tmp/exit.txt" || fail "exit code $code has no entry in EXIT STATUS"
done

# The files a run leaves in a node and its directories.
section "FILES" >"$tmp/files.txt"
for file in FRQTALLY.CTL FRQTALLY.LOG LOGEVENT.DAT LOGEVENT.DAT.run LOGEVENT.DAT.commit \
    FILES.BBS FILES.BAK 'FRQTY$!$.*'; do
  grep -Fxq "       $file" "$tmp/files.txt" || fail "$file has no entry in FILES"
done

[ $failures -eq 0 ] && echo "manual page: OK"
[ $failures -eq 0 ]
