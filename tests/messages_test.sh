#!/bin/sh
# The messages a sysop meets first, as cron sees them (stdout a file): the line that names a
# wrong path before the run-time error report, the warning for trailing blanks in ZEROCLICHE
# and the stop for a comment after DLCOUNTERMASK, the count of lists that could not be
# updated, the final line count after a wildcard request, long paths used whole, and no pause
# without a terminal.
# Usage: messages_test.sh FRQTALLY_BINARY GENLOG (GENLOG: frqtally_genlog, which writes the node)
set -u
bin=${1:?usage: messages_test.sh FRQTALLY_BINARY GENLOG}
case "$bin" in /*) ;; *) bin=$PWD/$bin ;; esac
genlog=${2:?usage: messages_test.sh FRQTALLY_BINARY GENLOG}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/node_fixture.sh"
. "$here/script_prelude.sh"
bel=$(printf '\a')

run() {  # run NODE: frqtally in NODE, output to NODE.out, exit code in $code
  (cd "$1" && TERM=xterm timeout 30 "$bin" >"$1.out" 2>&1 </dev/null)
  code=$?
}
expect_code() {  # expect_code NODE CODE
  [ "$code" -eq "$2" ] || fail "$(basename "$1"): exit code $code, expected $2"
}
has_line() {  # has_line FILE LINE: LINE stands in FILE as a whole line
  grep -Fxq -- "$2" "$1" || fail "$(basename "$1") has no line '$2'"
}
follows() {  # follows FILE LINE NEXT: NEXT is the line right after LINE
  n=$(grep -Fxn -- "$2" "$1" | head -1 | cut -d: -f1)
  [ -n "$n" ] && [ "$(sed -n "$((n + 1))p" "$1")" = "$3" ] ||
    fail "$(basename "$1"): '$3' does not follow '$2'"
}
logged() {  # logged NODE TEXT: an activity-log line with TEXT after its stamp
  tr -d '\r' <"$1/FRQTALLY.LOG" | cut -c19- | grep -Fxq -- "$2" ||
    fail "$(basename "$1")/FRQTALLY.LOG has no line '$2'"
}
logged_before() {  # logged_before NODE TEXT NEXT: NEXT is the log line right after TEXT
  tr -d '\r' <"$1/FRQTALLY.LOG" | cut -c19- >"$1.log"
  follows "$1.log" "$2" "$3"
}
dirs() { printf '%s\n' "$@" | crlf >"$node/DIRS.LST"; }
snapshot() {  # snapshot NODE: every file of NODE but the activity log and run lock, with its checksum
  (cd "$1" && find . -type f ! -name FRQTALLY.LOG ! -name FRQTALLY.LCK -exec cksum {} + | sort -k3)
}

# expect_path_error NODE BEFORE PROBLEM NUMBER PROC ERROR: the run ends with a run-time error,
# and the line PROBLEM stands between the line BEFORE and the report of error NUMBER in PROC,
# on the console and in the activity log.
expect_path_error() {
  run "$1"
  expect_code "$1" 254
  if [ -n "$2" ]; then follows "$1.out" "$2" "$3"; fi
  follows "$1.out" "$3" "$bel Run-time error $4 in procedure \"$5\" : \"$6\""
  logged_before "$1" "$3" "Error $4 in proc \"$5\" : \"$6\""
}

# A listed directory that does not exist: the line names it as written and its line in the
# list, after the last good directory's line; the report follows unchanged.
node=$tmp/missing
make_node "$node"
dirs '; the file areas' 'FILES\' 'files/nodelst'
expect_path_error "$node" 'Processing FILES\FILES.BBS' \
  "Directory not found: files/nodelst (line 3 of DIRS.LST; tried $(cd "$node" && pwd -P)/files/nodelst)" \
  3 UpdateFilesBBS 'Path not found'

# A drive letter without a DRIVE line.
node=$tmp/drive
make_node "$node"
dirs 'C:\FILES'
expect_path_error "$node" '' \
  'Drive C: is not mapped: add a line "DRIVE C: <dir>" to FRQTALLY.CTL' \
  15 UpdateFilesBBS 'Invalid drive number'

# The event info file in a directory that does not exist.
node=$tmp/eventinfo
make_node "$node" 'EVENTINFOFILE nosuch/logevent.dat'
expect_path_error "$node" 'Storing last event data found in mailer`s log' \
  "Path not found: NOSUCH/LOGEVENT.DAT (EVENTINFOFILE in FRQTALLY.CTL; tried $(cd "$node" && pwd -P)/NOSUCH/LOGEVENT.DAT)" \
  3 'ReadLog - Last log event infofile processing' 'Path not found'

# Blanks after ZEROCLICHE: warned about, then used as they stand, as the unknown key's message
# is.
node=$tmp/templates
make_node "$node" 'ZEROCLICHE [000]  '
run "$node"
expect_code "$node" 0
cliche_warning='FRQTALLY.CTL line 3: ZEROCLICHE holds "[000]  ": everything after the key is the zero cliche'
follows "$node.out" 'Reading FRQTALLY.CTL...' "  $cliche_warning"
follows "$node.out" "  $cliche_warning" 'done.'
logged "$node" "$cliche_warning"

# A comment after DLCOUNTERMASK: the run stops at that line, before anything is read or
# written; every file but the activity log stays byte for byte.
node=$tmp/comment
make_node "$node" 'DLCOUNTERMASK [00n]   ; three digits'
snapshot "$node" >"$node.before"
run "$node"
expect_code "$node" 4
refused='FRQTALLY.CTL line 3: DLCOUNTERMASK holds "; three digits": remove the comment, everything after the key is the mask'
follows "$node.out" 'Reading FRQTALLY.CTL...' "$bel$refused"
follows "$node.out" "$bel$refused" 'Exiting with errorlevel 4'
logged_before "$node" "$refused" 'Normal shutdown'
snapshot "$node" | cmp -s "$node.before" - || fail "the refused mask changed a file of the node"

# A listed directory without FILES.BBS: "Cannot open", passed over and owed nothing; the exit
# code stays 0.
node=$tmp/nolist
make_node "$node"
mkdir "$node/empty"
dirs 'FILES\' 'EMPTY\'
run "$node"
expect_code "$node" 0
follows "$node.out" "${bel}Cannot open EMPTY\\FILES.BBS !" 'Summary: 1 freqed files.'
! grep -q 'could not be updated' "$node.out" || fail "a missing list was said to keep counts"

# A list the run may not write (read-only, for root too): it is left as it is, its counts are
# kept for the next run, which the summary says, and the exit code is 1; once it may be
# written, the next run applies them, once.
node=$tmp/kept
make_node "$node"
mkdir "$node/empty"
cp "$node/files/FILES.BBS" "$node/empty/FILES.BBS"
chmod a-w "$node/empty/FILES.BBS"
dirs 'FILES\' 'EMPTY\'
run "$node"
expect_code "$node" 1
kept='1 list could not be updated: their counts are kept for the next run'
denied='Cannot update EMPTY\FILES.BBS: permission denied'
follows "$node.out" "$bel$denied" 'Summary: 1 freqed files.'
follows "$node.out" 'Summary: 1 freqed files.' "$bel$kept"
logged_before "$node" 'Summary: 1 freqed files' "$kept"
logged "$node" "$denied"
cmp -s "$node/files/FILES.BAK" "$node/empty/FILES.BBS" || fail "the read-only list was changed"
chmod u+w "$node/empty/FILES.BBS"
run "$node"
expect_code "$node" 0
has_line "$node.out" 'Applied the counts kept for 1 list by an earlier run'
has_line "$node.out" "No new events were found in T-MAIL.LOG."
cmp -s "$node/files/FILES.BBS" "$node/empty/FILES.BBS" || fail "the kept counts did not arrive"
cmp -s "$node/files/FILES.BAK" "$node/empty/FILES.BAK" || fail "no backup before the kept counts"

# A wildcard request in the middle of a 48-line log: the line counter ends at 48.
node=$tmp/wildcard
make_node "$node"
{
  for i in $(seq 10 31); do echo "12/07 13:00:$i Waiting for a call"; done
  echo "12/07 14:23:01 Requesting files.*"
  echo "12/07 14:23:10 ZS FILES.ZIP 123456 OK: 2400 cps"
  printf '12/07 14:24:10 \376 End of call\n'
  for i in $(seq 10 32); do echo "12/07 14:30:$i Waiting for a call"; done
} | crlf >"$node/T-MAIL.LOG"
: >"$node/files/FILES.ZIP"
run "$node"
expect_code "$node" 0
has_line "$node.out" 'Summary: 1 freqed files.'
last=$(grep '^Processing [0-9]* line of ' "$node.out" | tail -1)
[ "$last" = 'Processing 48 line of T-MAIL.LOG' ] || fail "the last line count is '$last'"
follows "$node.out" 'Processing FILES\FILES.*' 'Processing 48 line of T-MAIL.LOG'

# Paths are used whole: a directory-list line of 260 characters whose first 255 name its
# parent directory, and a LOGFILE of more than 128 characters.
node=$tmp/long
make_node "$node"
parent=files/$(printf '%0248d' 0 | tr 0 a)
mkdir -p "$node/$parent/deep" "$node/logs/$(printf '%0150d' 0 | tr 0 x)"
cp "$node/files/FILES.BBS" "$node/$parent/FILES.BBS"
cp "$node/files/FILES.BBS" "$node/$parent/deep/FILES.BBS"
long_log=logs/$(printf '%0150d' 0 | tr 0 x)/T-MAIL.LOG
mv "$node/T-MAIL.LOG" "$node/$long_log"
sed -i "s|^LOGFILE .*|LOGFILE $long_log\\r|" "$node/FRQTALLY.CTL"
dirs "$parent/deep"
run "$node"
expect_code "$node" 0
grep -q '^FILES.ZIP    \[005\] ' "$node/$parent/deep/FILES.BBS" ||
  fail "the long directory's FILES.BBS was not counted"
grep -q '^FILES.ZIP    \[004\] ' "$node/$parent/FILES.BBS" ||
  fail "the parent directory's FILES.BBS was changed"
[ -e "$node/$parent/FILES.BAK" ] && fail "the parent directory got a FILES.BAK"

# Without a terminal the warnings do not pause: two unknown keys would pause 4 seconds.
node=$tmp/nopause
make_node "$node" 'FOOBAR 1'
printf 'BARFOO 2\n' | crlf >>"$node/FRQTALLY.CTL"
(cd "$node" && timeout 3 "$bin" >"$node.out" 2>&1 </dev/null)
code=$?
expect_code "$node" 0
has_line "$node.out" '  Unknown "FOOBAR" in FRQTALLY.CTL, line 3'
has_line "$node.out" '  Unknown "BARFOO" in FRQTALLY.CTL, line 5'

if [ $failures -ne 0 ]; then
  for f in "$tmp"/*.out; do echo "--- $(basename "$f"):"; cat -A "$f"; done
fi
[ $failures -eq 0 ] && echo "messages: OK"
[ $failures -eq 0 ]
