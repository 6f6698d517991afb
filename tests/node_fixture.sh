# A small node for the end-to-end screen tests; sourced by them.
#
# make_node DIR [CTL_LINE] writes into DIR a control file (with CTL_LINE as its line 3 when
# given), a directory list naming FILES\, a FILES.BBS with FILES.ZIP [004] in it, and a mailer
# log of FILLER_LINES waiting lines, one session that requests files.zip and receives it with
# "OK:", and a last line after the session's end. Every log line is a line of its own, so a run
# on the node without LOGEVENT.DAT reads LOG_LINES lines.
FILLER_LINES=600
LOG_LINES=$((FILLER_LINES + 5))

crlf() { sed 's/$/\r/'; }

make_node() {
  dir=$1
  mkdir -p "$dir/files"
  {
    echo "; FRQTALLY.CTL of the test node"
    echo "LOGFILE       t-mail.log"
    [ -n "${2:-}" ] && echo "$2"
    echo "FREQDIRSLIST  DIRS.LST"
  } | crlf >"$dir/FRQTALLY.CTL"
  printf 'FILES\\   the only file area\n' | crlf >"$dir/DIRS.LST"
  {
    echo "> The files of the test node"
    echo "FILES.ZIP    [004] All files of the node"
    echo "README.TXT   [001] Read this first"
  } | crlf >"$dir/files/FILES.BBS"
  {
    awk -v n="$FILLER_LINES" 'BEGIN {
      for (i = 0; i < n; i++) printf "12/07 13:%02d:%02d Waiting for a call\n", i / 60 % 60, i % 60
    }'
    echo "12/07 14:22:58 Incoming call, CONNECT 33600"
    echo "12/07 14:23:01 Requesting files.zip"
    echo "12/07 14:23:10 ZS FILES.ZIP 123456 OK: 2400 cps"
    printf '12/07 14:24:10 \376 End of call\n'
    echo "12/07 14:30:00 Waiting for a call"
  } | crlf >"$dir/T-MAIL.LOG"
}
