#!/usr/bin/env bash
# Builds the libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/, runs each over its committed corpus (tests/data/fuzz/<target>/,
# regression inputs included) and then fuzzes it for FUZZ_SECONDS seconds (20
# unless set) from there. Any finding fails the run; the input that caused it is
# left in build-fuzz/findings/ (add it to the corpus once it is fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEALER_FUZZ=ON \
  -DSEALER_BUILD_GUI=OFF -DSEALER_BUILD_TESTS=OFF -DSEALER_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"

seconds="${FUZZ_SECONDS:-20}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
findings=build-fuzz/findings
rm -rf "$findings" build-fuzz/new-inputs
mkdir -p "$findings"

# The targets of this build (fuzz/CMakeLists.txt), not every program an older
# build left in build-fuzz/fuzz/.
for name in $(cat build-fuzz/fuzz/targets.txt); do
  target="build-fuzz/fuzz/$name"
  corpus="tests/data/fuzz/$name"
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "$name: no committed corpus in $corpus" >&2
    exit 1
  fi
  case "$name" in
    sealed_reader_fuzz) max_len=400 ;;
    translation_reader_fuzz | language_list_fuzz) max_len=8192 ;;
    *) max_len=4096 ;;
  esac
  echo "== $name: committed corpus"
  # Each file whole, whatever its length.
  "$target" -artifact_prefix="$findings/$name-" "$corpus"/* 2>"build-fuzz/$name.log" ||
    { cat "build-fuzz/$name.log" >&2; exit 1; }
  echo "== $name: fuzzing ${seconds}s"
  mkdir -p "build-fuzz/new-inputs/$name"
  "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$name-" "build-fuzz/new-inputs/$name" "$corpus" \
    2>>"build-fuzz/$name.log" || { tail -n 60 "build-fuzz/$name.log" >&2; exit 1; }
done
echo "Fuzzing found nothing."
