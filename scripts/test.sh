#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole
# suite in the normal build, fixed-length fuzzing runs of the reply stream and
# of the file readers, then the host's Windows layer cross-built with its
# resources, then the libraries without screens and the host (velmora, its test application libraries and
# their tests) again under AddressSanitizer and UndefinedBehaviorSanitizer with
# leak detection. Every build here treats compiler warnings as errors (run.sh
# never does).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/deps.sh"
source "$root/scripts/env.sh"
# The coding page's web view cannot start its sandbox as root; only these
# scripts turn it off then (the program itself never does).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"; fi

jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every stage's time, listed once more at the end.
stage_name="deps" stage_start=0 stage_times=()
stage() {
  stage_times+=("$(printf '%6d s  %s' $((SECONDS - stage_start)) "$stage_name")")
  stage_name=$1 stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}

stage "build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DBRENLOW_WERROR=ON -DBRENLOW_BENCH=ON >/dev/null
cmake --build "$root/build" -j "$jobs"

stage "tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 600

stage "Windows layer (cross-built with its resources)"
"$root/scripts/windows-layer-check.sh" "$root/build"

stage "screenshot tour"
if [ "$(id -u)" -eq 0 ]; then
  "$root/scripts/tour.sh" --no-build
else
  echo "(skipped: the tour's virtual serial port needs root)"
fi

# Every input runs on a fresh application (its own registry), so a run costs a
# start-up: 6000 runs take about half a minute.
stage "fuzz build"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DBRENLOW_WERROR=ON -DBRENLOW_WITH_UI=OFF -DBRENLOW_FUZZ=ON -DBRENLOW_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-fuzz" -j "$jobs"

stage "fuzzing the reply stream (fixed seed and run count)"
QT_LOGGING_RULES='brenlow.*=false' \
  "$root/build-fuzz/tests/fuzz/reply_stream_fuzzer" -seed=1 -runs=6000 -max_len=8192 -timeout=10 \
  "$work" "$root/tests/fuzz/corpus" >"$work/fuzz.log" 2>&1 || { tail -n 60 "$work/fuzz.log"; exit 1; }
grep -E '^Done [0-9]+ runs' "$work/fuzz.log"

stage "fuzzing the experiment file reader (fixed seed and run count)"
mkdir -p "$work/file-corpus"
QT_LOGGING_RULES='brenlow.*=false' \
  "$root/build-fuzz/tests/fuzz/experiment_file_fuzzer" -seed=1 -runs=4000 -max_len=16384 -timeout=10 \
  "$work/file-corpus" "$root/tests/fuzz/file-corpus" >"$work/file-fuzz.log" 2>&1 || { tail -n 60 "$work/file-fuzz.log"; exit 1; }
grep -E '^Done [0-9]+ runs' "$work/file-fuzz.log"

stage "fuzzing the art file readers (fixed seed and run count)"
mkdir -p "$work/gif-corpus"
QT_LOGGING_RULES='brenlow.*=false' \
  "$root/build-fuzz/tests/fuzz/gif_file_fuzzer" -seed=1 -runs=4000 -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
  "$work/gif-corpus" "$root/tests/fuzz/gif-corpus" >"$work/gif-fuzz.log" 2>&1 || { tail -n 60 "$work/gif-fuzz.log"; exit 1; }
grep -E '^Done [0-9]+ runs' "$work/gif-fuzz.log"

# The other file readers run on one application core each, so their runs are
# cheap; the longest input lets the deep-nesting seeds through.
for reader in control composer settings python workspace; do
  stage "fuzzing the $reader file reader (fixed seed and run count)"
  mkdir -p "$work/$reader-corpus"
  QT_LOGGING_RULES='brenlow.*=false' \
    "$root/build-fuzz/tests/fuzz/${reader}_file_fuzzer" -seed=1 -runs=1000 -max_len=131072 -timeout=10 \
    "$work/$reader-corpus" "$root/tests/fuzz/$reader-corpus" >"$work/$reader-fuzz.log" 2>&1 ||
    { tail -n 60 "$work/$reader-fuzz.log"; exit 1; }
  grep -E '^Done [0-9]+ runs' "$work/$reader-fuzz.log"
done

stage "sanitizer build (libraries without screens, and the host)"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DBRENLOW_WERROR=ON -DBRENLOW_WITH_UI=OFF -DBRENLOW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-asan" -j "$jobs"

stage "tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 900
stage ""
echo "== time per stage"
printf '%s\n' "${stage_times[@]}"
