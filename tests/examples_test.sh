#!/bin/sh
# The examples beside the example node: the systemd service and timer pass
# `systemd-analyze verify` (which needs no running systemd), and the cron line of
# examples/frqtally.cron is the one the README gives.
# Usage: examples_test.sh FRQTALLY_BINARY SOURCE_DIR
set -u
bin=${1:?usage: examples_test.sh FRQTALLY_BINARY SOURCE_DIR}
src=${2:?usage: examples_test.sh FRQTALLY_BINARY SOURCE_DIR}
case "$bin" in /*) ;; *) bin=$PWD/$bin ;; esac
. "$(dirname "$0")/script_prelude.sh"

# The cron line: the same in the README and in the example file.
readme=$(grep -F '/usr/bin/frqtally' "$src/README.md" | grep '^\*/15 ')
example=$(grep -v '^#' "$src/examples/frqtally.cron")
[ -n "$readme" ] || fail "the README has no cron line"
[ "$readme" = "$example" ] || fail "examples/frqtally.cron has '$example', the README '$readme'"

if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "SKIP: systemd-analyze is not installed (Debian: systemd); the units were not verified"
  [ $failures -eq 0 ] && exit $skip
  exit 1
fi

# verify checks that the program and the manual page exist: the built program stands in for
# /usr/bin/frqtally, and the manual page is found through MANPATH.
cp "$src/examples/frqtally.service" "$src/examples/frqtally.timer" "$tmp/"
sed -i "s|^ExecStart=/usr/bin/frqtally|ExecStart=$bin|" "$tmp/frqtally.service"
grep -q "^ExecStart=$bin\$" "$tmp/frqtally.service" || fail "the service has no ExecStart=/usr/bin/frqtally"
mkdir -p "$tmp/man/man1"
gzip -9n -c "$src/doc/frqtally.1" >"$tmp/man/man1/frqtally.1.gz"
(cd "$tmp" && MANPATH=$tmp/man systemd-analyze verify ./frqtally.service ./frqtally.timer) \
  >"$tmp/verify.out" 2>&1
code=$?
# A unit that systemd only half understands gets messages and exit code 0: either fails.
[ $code -eq 0 ] || fail "systemd-analyze verify ended with $code"
[ -s "$tmp/verify.out" ] && fail "systemd-analyze verify says: $(cat "$tmp/verify.out")"

unit_has() {  # unit_has FILE LINE
  grep -Fxq "$2" "$src/examples/$1" || fail "$1 has no line '$2'"
}
unit_has frqtally.service 'Type=oneshot'
unit_has frqtally.service 'WorkingDirectory=/srv/fido/frqtally'
unit_has frqtally.timer 'OnCalendar=*:0/15'
unit_has frqtally.timer 'WantedBy=timers.target'

[ $failures -eq 0 ] && echo "examples: OK"
[ $failures -eq 0 ]
