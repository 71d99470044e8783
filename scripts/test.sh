#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (GUI tests under Xvfb).
# Without arguments (as CI runs it) it first checks the formatting and builds with
# warnings as errors, and afterwards runs the sanitized build of the non-GUI tests
# and the fuzz targets over their corpora; arguments go to ctest and run only that
# selection.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
full=0
if [ $# -eq 0 ]; then full=1; fi
if [ "$full" -eq 1 ]; then
  scripts/check-format.sh
  scripts/build.sh -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
else
  scripts/build.sh
fi

# GUI tests run on a private Xvfb (never on the user's desktop, which they would
# fill with windows and key presses). -noreset: new connections would otherwise
# fail at random while the server resets.
xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    break
  fi
done
if [ -z "$xvfb_pid" ]; then
  echo "No free display number for Xvfb" >&2
  exit 1
fi

(
  cd build
  # Long runs (label "long") are left out unless asked for: scripts/test.sh -L long
  if [ $# -eq 0 ]; then set -- -LE long; fi
  ctest --output-on-failure --timeout 900 -j"$(nproc)" "$@"
)
if [ "$full" -eq 1 ]; then
  scripts/test-sanitized.sh
  scripts/test-fuzz.sh
fi
