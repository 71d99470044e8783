#!/usr/bin/env bash
# Builds the engine, system, translation and command-line tests with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitized/ and
# runs them; any report fails the run. Warnings are not errors here: the
# sanitizers' instrumentation makes the compiler warn about the standard
# library's own code.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEALER_SANITIZE=ON \
  -DSEALER_BUILD_GUI=OFF -DSEALER_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitized -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-sanitized
ctest --output-on-failure --timeout 900 -j"$(nproc)" -L 'engine|sys|i18n|cli' -LE long
