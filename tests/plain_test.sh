#!/bin/sh
# Plain mode, as cron or a pipe sees it: with stdout a file, frqtally writes no escape sequence
# and no cursor tricks, every message on a line of its own without covering blanks, and each
# line counter of the log once, in its final state.
# Usage: plain_test.sh FRQTALLY_BINARY VERSION GENLOG (GENLOG: frqtally_genlog, which writes the node)
set -u
bin=${1:?usage: plain_test.sh FRQTALLY_BINARY VERSION GENLOG}
version=${2:?usage: plain_test.sh FRQTALLY_BINARY VERSION GENLOG}
case "$bin" in /*) ;; *) bin=$PWD/$bin ;; esac
genlog=${3:?usage: plain_test.sh FRQTALLY_BINARY VERSION GENLOG}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/node_fixture.sh"
. "$here/script_prelude.sh"
make_node "$tmp/node"

run() {  # run OUTPUT_FILE: frqtally in the node, stdout to the file, as on a terminal otherwise
  (cd "$tmp/node" && TERM=xterm "$bin" >"$tmp/$1" 2>"$tmp/$1.err" </dev/null)
}

common_checks() {  # common_checks OUTPUT_FILE
  out=$tmp/$1
  LC_ALL=C grep -q "$(printf '\033')" "$out" && fail "$1: an ESC byte in plain output"
  LC_ALL=C grep -q "$(printf '\r')" "$out" && fail "$1: a CR byte in plain output"
  LC_ALL=C grep -q ' $' "$out" && fail "$1: a line ends in covering blanks"
  [ -s "$out.err" ] && fail "$1: output on stderr: $(cat "$out.err")"
  [ "$(sed -n 2p "$out")" = "FRQTALLY $version  -  T-Mail download counters  manager (03.08.95)" ] ||
    fail "$1: line 2 is not the banner"
}

# The first run reads the whole log and counts a delivery: the transcript, line by line (the
# maker's notice on line 3 aside).
run first.txt
code=$?
[ $code -eq 0 ] || fail "the first run ended with $code"
common_checks first.txt
cat >"$tmp/want1.txt" <<EOF

FRQTALLY $version  -  T-Mail download counters  manager (03.08.95)
                    FOR TESTING ONLY !!!!
Reading FRQTALLY.CTL...done.
Processing $LOG_LINES line of T-MAIL.LOG
Storing last event data found in mailer\`s log
Processing FILES\\FILES.BBS
Summary: 1 freqed files.

Done processing log. Have a good freqers !
Exiting with errorlevel 0
EOF
sed 3d "$tmp/first.txt" >"$tmp/have1.txt"
cmp -s "$tmp/want1.txt" "$tmp/have1.txt" || {
  fail "the first run's output is not the expected transcript:"
  diff "$tmp/want1.txt" "$tmp/have1.txt"
}
n=$(grep -c '^Processing [0-9]* line of ' "$tmp/first.txt")
[ "$n" -eq 1 ] || fail "$n lines of the scan's line counter, expected one, in its final state"

# The second run finds nothing new: the search's counter too is shown once, at the last line.
run second.txt
code=$?
[ $code -eq 0 ] || fail "the second run ended with $code"
common_checks second.txt
n=$(grep -c 'for a fresh event. Processing' "$tmp/second.txt")
[ "$n" -eq 1 ] || fail "$n lines of the search's line counter, expected one"
grep -Fxq "Searching T-MAIL.LOG for a fresh event. Processing $LOG_LINES line." "$tmp/second.txt" ||
  fail "the search's counter is not in its final state: $(grep 'fresh event' "$tmp/second.txt")"
for line in 'Reading FRQTALLY.CTL...done.' 'No new events were found in T-MAIL.LOG.' \
    'No new files have been freqed.' 'Exiting with errorlevel 0'; do
  grep -Fxq "$line" "$tmp/second.txt" || fail "the second run has no line '$line'"
done

if [ $failures -ne 0 ]; then
  for f in first.txt second.txt; do echo "--- $f:"; cat -A "$tmp/$f"; done
fi
[ $failures -eq 0 ] && echo "plain mode: OK"
[ $failures -eq 0 ]
