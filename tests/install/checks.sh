# The counting check of the install tests, sourced by each of them: `check
# DESCRIPTION COMMAND...` counts the command's success or names its failure in
# $passed and $failed, which each test reports at its end.
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
