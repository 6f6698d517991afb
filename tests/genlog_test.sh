#!/bin/sh
# frqtally_genlog's command line, as bench/run and the console tests use it: the options shape
# the node they say, the same command line gives the same bytes and another seed other ones,
# and a wrong command line is refused before anything is written.
# Usage: genlog_test.sh GENLOG
set -u
genlog=${1:?usage: genlog_test.sh GENLOG}
case "$genlog" in /*) ;; *) genlog=$PWD/$genlog ;; esac
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_prelude.sh"

# A node of three areas of 10-line lists with two real files each, and a 64 KiB log.
options='--log-size 64K --dirs 3 --bbs-lines 10 --files-per-dir 2 --seed 9'
# shellcheck disable=SC2086  # the options are words
"$genlog" --out "$tmp/a" $options --no-eventinfo >"$tmp/a.out" || fail "the node was not written"
for area in 1 2 3; do
  dir=$tmp/a/AREA$area
  [ "$(wc -l <"$dir/FILES.BBS")" -eq 10 ] || fail "AREA$area/FILES.BBS has not 10 lines"
  [ "$(ls "$dir" | wc -l)" -eq 3 ] || fail "AREA$area holds $(ls "$dir" | wc -l) files, not 3"
  grep -q "^AREA$area " "$tmp/a/DIRS.LST" || fail "DIRS.LST does not list AREA$area"
done
[ -e "$tmp/a/AREA4" ] && fail "a fourth area was written"
[ -e "$tmp/a/LOGEVENT.DAT" ] && fail "LOGEVENT.DAT was written with --no-eventinfo"
size=$(wc -c <"$tmp/a/T-MAIL.LOG")
[ "$size" -ge 65536 ] && [ "$size" -lt 66048 ] || fail "T-MAIL.LOG has $size bytes, not 64 KiB"
tail -c 2 "$tmp/a/T-MAIL.LOG" | od -c | grep -q '\\r  *\\n' || fail "T-MAIL.LOG does not end with CR LF"
grep -q "^T-MAIL.LOG: [0-9]* lines, $size bytes" "$tmp/a.out" || fail "summary: $(cat "$tmp/a.out")"

# shellcheck disable=SC2086
"$genlog" --out "$tmp/b" $options --no-eventinfo >/dev/null
diff -r "$tmp/a" "$tmp/b" >/dev/null || fail "the same command line wrote other bytes"
# shellcheck disable=SC2086
"$genlog" --out "$tmp/c" $options --seed 10 --new-tail 8K >/dev/null
cmp -s "$tmp/a/T-MAIL.LOG" "$tmp/c/T-MAIL.LOG" && fail "another seed wrote the same log"
grep -Eq '^[0-9]+ [0-9]+( [0-9]+)?$' "$tmp/c/LOGEVENT.DAT" || fail "LOGEVENT.DAT: $(cat "$tmp/c/LOGEVENT.DAT")"

# Refused: exit code 1, a message on stderr, nothing written.
refused() {  # refused ARGUMENT...
  "$genlog" --out "$tmp/refused" "$@" >/dev/null 2>"$tmp/refused.err"
  code=$?
  [ $code -eq 1 ] || fail "$*: exit code $code, not 1"
  [ -s "$tmp/refused.err" ] || fail "$*: no message"
  [ -e "$tmp/refused" ] && fail "$*: something was written" && rm -rf "$tmp/refused"
}
refused
refused --log-size 1X
refused --log-size 1K --dirs 1000
refused --log-size 1K --shape nosuch
refused --log-size 1K --new-tail 1K --no-eventinfo
refused --log-size 1K --control-line 'LOGGING NO'
refused --log-size 1K --bogus 1
refused --node small --seed 2
refused --node big
refused --log-size

[ $failures -eq 0 ] && echo "genlog: OK"
[ $failures -eq 0 ]
