#!/bin/sh
# Runs a test program as an unprivileged user ("nobody") when the suite runs
# as root, so that tests about permissions and about other users' files run
# in CI too. The program is copied where that user can reach it.
# Usage: run-unprivileged.sh PROGRAM [ARGUMENTS...]; exit 77 (skipped) when not root.
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "not running as root: the tests ran as this user already"
  exit 77
fi
program=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/"
chmod 0755 "$dir" "$dir/$(basename "$program")"
cd "$dir"
setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all \
  env HOME="$dir" TMPDIR=/tmp "$dir/$(basename "$program")" "$@"
