#!/bin/sh
# The screen as a person sees it: frqtally runs in a real terminal (a tmux pane of 80x25), and
# the rows it leaves on the screen are checked: the banner on rows 1 to 4, the control file on
# row 5, the log on row 6, the file lists on row 7, the summary and the exit report below. A
# control file with an unknown key shows its warning on row 6 during the pause that follows it.
# Usage: screen_test.sh FRQTALLY_BINARY VERSION GENLOG (GENLOG: frqtally_genlog, which writes the node)
set -u
bin=${1:?usage: screen_test.sh FRQTALLY_BINARY VERSION GENLOG}
version=${2:?usage: screen_test.sh FRQTALLY_BINARY VERSION GENLOG}
case "$bin" in /*) ;; *) bin=$PWD/$bin ;; esac
genlog=${3:?usage: screen_test.sh FRQTALLY_BINARY VERSION GENLOG}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/node_fixture.sh"
. "$here/script_prelude.sh"
need_tools "Debian: tmux" tmux

# A tmux server of our own, on a socket in the temporary directory, without any user config.
tmux_() { tmux -S "$tmp/tmux.socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$tmp"' EXIT

# The pane runs frqtally in NODE, writes its exit code to CODE_FILE and stays open, so that the
# screen can be read after the program has ended.
cat >"$tmp/pane.sh" <<'EOF'
cd "$1" || exit 1
"$2"
echo $? >"$3.part" && mv "$3.part" "$3"
exec sleep 60
EOF

start() {  # start SESSION NODE CODE_FILE
  tmux_ new-session -d -s "$1" -x 80 -y 25 \
    "sh '$tmp/pane.sh' '$2' '$bin' '$3'" || { echo "FAIL: tmux cannot start"; exit 1; }
}
screen() { tmux_ capture-pane -p -t "$1" >"$tmp/screen.txt" && cat "$tmp/screen.txt"; }
row() { sed -n "${2}p" "$tmp/$1"; }
wait_for_file() {  # up to 30 seconds
  i=0
  while [ ! -e "$1" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
  [ -e "$1" ]
}
expect_row() {  # expect_row SCREEN_FILE ROW TEXT
  got=$(row "$1" "$2")
  [ "$got" = "$3" ] || fail "row $2 is '$got', expected '$3'"
}
show() { echo "--- screen ($1):"; cat -n "$tmp/$2"; echo "---"; }

banner="FRQTALLY $version  -  T-Mail download counters  manager (03.08.95)"
testing='                    FOR TESTING ONLY !!!!'

check_banner() {
  expect_row "$1" 1 ''
  expect_row "$1" 2 "$banner"
  [ -n "$(row "$1" 3)" ] || fail "row 3, the maker's notice, is empty"
  expect_row "$1" 4 "$testing"
}

# 1. A run that counts one delivery.
make_node "$tmp/node"
start first "$tmp/node" "$tmp/code1"
wait_for_file "$tmp/code1" || fail "the first run did not end"
screen first >"$tmp/first.txt"
before=$failures
check_banner first.txt
expect_row first.txt 5 'Reading FRQTALLY.CTL...done.'
expect_row first.txt 6 'Storing last event data found in mailer`s log'
expect_row first.txt 7 'Processing FILES\FILES.BBS'
expect_row first.txt 8 'Summary: 1 freqed files.'
expect_row first.txt 9 ''
expect_row first.txt 10 'Done processing log. Have a good freqers !'
expect_row first.txt 11 'Exiting with errorlevel 0'
[ "$(cat "$tmp/code1" 2>/dev/null)" = 0 ] || fail "the first run ended with $(cat "$tmp/code1")"
grep -q '^FILES.ZIP    \[005\] ' "$tmp/node/files/FILES.BBS" || fail "FILES.ZIP was not counted"
[ $failures -eq $before ] || show "first run" first.txt

# 2. The same node again: nothing new in the log.
start second "$tmp/node" "$tmp/code2"
wait_for_file "$tmp/code2" || fail "the second run did not end"
screen second >"$tmp/second.txt"
before=$failures
check_banner second.txt
expect_row second.txt 5 'Reading FRQTALLY.CTL...done.'
expect_row second.txt 6 'No new events were found in T-MAIL.LOG.'
expect_row second.txt 7 'No new files have been freqed.'
expect_row second.txt 8 ''
expect_row second.txt 9 'Done processing log. Have a good freqers !'
expect_row second.txt 10 'Exiting with errorlevel 0'
[ "$(cat "$tmp/code2" 2>/dev/null)" = 0 ] || fail "the second run ended with $(cat "$tmp/code2")"
[ $failures -eq $before ] || show "second run" second.txt

# 3. An unknown key on line 3 of the control file: the warning stands on row 6 while the program
#    pauses (row 5 still waits for its "done."), and the run then goes on as usual. On a
#    terminal the pause is made (without one it is not): half a second after the warning
#    appeared, the screen still waits.
make_node "$tmp/node3" "FOOBAR 1"
start third "$tmp/node3" "$tmp/code3"
warning='  Unknown "FOOBAR" in FRQTALLY.CTL, line 3'
i=0
while [ $i -lt 200 ]; do
  screen third >"$tmp/pause.txt"
  case "$(row pause.txt 6)" in *Unknown*) break ;; esac
  sleep 0.05
  i=$((i + 1))
done
before=$failures
check_banner pause.txt
expect_row pause.txt 5 'Reading FRQTALLY.CTL...'
expect_row pause.txt 6 "$warning"
sleep 0.5
screen third >"$tmp/pause2.txt"
expect_row pause2.txt 5 'Reading FRQTALLY.CTL...'
[ -e "$tmp/code3" ] && fail "the run ended during what should be its pause"
[ $failures -eq $before ] || show "during the pause" pause.txt
wait_for_file "$tmp/code3" || fail "the run with the unknown key did not end"
screen third >"$tmp/third.txt"
before=$failures
expect_row third.txt 5 'Reading FRQTALLY.CTL...done.'
expect_row third.txt 6 'Storing last event data found in mailer`s log'
expect_row third.txt 8 'Summary: 1 freqed files.'
[ "$(cat "$tmp/code3" 2>/dev/null)" = 0 ] || fail "the third run ended with $(cat "$tmp/code3")"
grep -q 'Unknown "FOOBAR" in FRQTALLY.CTL, line 3' "$tmp/node3/FRQTALLY.LOG" ||
  fail "the unknown key is not in FRQTALLY.LOG"
[ $failures -eq $before ] || show "after the pause" third.txt

[ $failures -eq 0 ] && echo "screen: OK"
[ $failures -eq 0 ]
