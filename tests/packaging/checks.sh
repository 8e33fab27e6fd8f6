# Sourced by the packaging tests. check WHAT COMMAND [ARGUMENTS...] runs one check,
# counts it in passed or failed, and shows the command's output, indented, when it
# fails; the output is kept in $work, which the test makes.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/    /' "$work/check.log"
  fi
}
