#!/bin/sh
# Runs every fuzz target for SECONDS (default 60) at once, each on a copy of its seed corpus in
# a temporary directory (named by absolute paths: the targets change their current directory),
# so that nothing found is written into the source tree. Builds the
# targets first unless FUZZ_NO_BUILD is set. Prints the final figures of each target and
# fails when any target found a crash, a leak, a hang or a broken invariant; the findings and
# the logs stay in the directory it names.
set -u
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$here/../build-fuzz}
targets="ctl event_info read_log counter_field dir_list"

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  "$here/build.sh" "$build" >/dev/null || { echo "fuzz build failed" >&2; exit 1; }
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/frqtally-fuzz-run-XXXXXX")

for target in $targets; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp "$here/corpus/$target/"* "$work/$target/corpus/"
  max_len=4096
  [ "$target" = read_log ] && max_len=16384
  (
    cd "$work/$target" &&
    "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/$target/findings/" \
      "$work/$target/corpus" >log 2>&1
    echo $? >status
  ) &
done
wait

failed=0
for target in $targets; do
  status=$(cat "$work/$target/status")
  figures=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$target/log" | tail -n 1)
  [ -n "$figures" ] || figures=$(grep -E '^#[0-9]+' "$work/$target/log" | tail -n 1)
  printf '%-14s status %s  %s\n' "$target" "$status" "$figures"
  if [ "$status" != 0 ]; then
    failed=1
    grep -E 'FINDING|ERROR|SUMMARY|Test unit written' "$work/$target/log" | head -n 5
  fi
done
echo "logs and findings: $work"
exit $failed
