# The small node of the end-to-end console tests; sourced by them once they have set $genlog,
# the path of frqtally_genlog, which writes it.
#
# make_node DIR [CTL_LINE] writes into DIR (frqtally_genlog --node small) a control file (with
# CTL_LINE as its line 3 when given), a directory list naming FILES\, a FILES.BBS with
# FILES.ZIP [004] in it, and a mailer log of waiting lines, one session that requests
# files.zip and receives it with "OK:", and a last line after the session's end. Every log
# line is a line of its own, so a run on the node without LOGEVENT.DAT reads them all: their
# number, from the generator's summary, is left in LOG_LINES.

case "$genlog" in /*) ;; *) genlog=$PWD/$genlog ;; esac

crlf() { sed 's/$/\r/'; }

make_node() {
  if [ -n "${2:-}" ]; then
    summary=$("$genlog" --out "$1" --node small --control-line "$2")
  else
    summary=$("$genlog" --out "$1" --node small)
  fi || { echo "FAIL: $genlog cannot write the node $1"; exit 1; }
  LOG_LINES=$(echo "$summary" | sed -n 's/^T-MAIL\.LOG: \([0-9]*\) lines.*/\1/p')
}
