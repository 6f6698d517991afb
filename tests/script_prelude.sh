# The start that the shell tests share; sourced by each once its arguments are read. It gives
# fail MESSAGE (counted in $failures), a temporary directory $tmp that goes at exit, and
# need_tools HINT TOOL..., which skips the test (ctest's 77) when a tool is missing; with
# FRQTALLY_NO_SKIP set, as in CI, a missing tool is a failure instead.
skip=77  # ctest: skipped
[ -n "${FRQTALLY_NO_SKIP:-}" ] && skip=1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

need_tools() {  # need_tools "Debian: PACKAGES" TOOL...
  hint=$1
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed ($hint)"
      exit $skip
    fi
  done
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
