#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole
# suite under AddressSanitizer and UndefinedBehaviorSanitizer with leak
# detection (the screens and the simulator tests included, so every click,
# wheel and unplug a test performs runs under them), and in the normal build
# the unit tests again and the cases that run the web engine; beside
# them the screenshot tour of the normal build against the simulator, the
# host's Windows layer cross-built with its resources, and fixed-length
# fuzzing runs of the reply stream, the file readers and the line chart's
# pixel filler.
# Every build here treats compiler warnings as errors; the normal tree's options
# are run.sh's too (scripts/env.sh), so the two scripts reuse each other's build
# (run.sh alone never stops for a warning).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# The coding page's web view cannot start its sandbox as root; only these
# scripts turn it off then (the program itself never does).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"; fi

jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every stage's time, listed once more at the end.
times="$work/times"
: >"$times"
# stage NAME COMMAND...: runs one stage and notes its time.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  local status=0
  "$@" || status=$?
  printf '%6d s  %s%s\n' $((SECONDS - start)) "$name" "$([ "$status" -eq 0 ] || echo '  (FAILED)')" >>"$times"
  return "$status"
}
stage deps "$root/scripts/deps.sh"
source "$root/scripts/env.sh"

# The simulator, serial link and full file system tests need root and a mount
# namespace of their own (tests/support/virtual-serial.sh, full-disk.sh);
# without them they skip themselves, and ctest counts a skip as a pass. Where
# both are here, a lane in which one of them skipped fails.
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  simulators_run=1
else
  simulators_run=0
fi
# skipped_cases LOG: every case that GoogleTest skipped in a ctest run (LOG is
# its Testing/Temporary/LastTest.log, which holds each test's whole output),
# one a line with the first line of the reason it gave.
skipped_cases() {
  awk '
    /^\[ RUN      \] / { reason = ""; want = 0; next }
    /: Skipped$/ { want = 1; next }
    want && NF { reason = $0; want = 0; next }
    /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ { print $4 ": " reason; reason = ""; want = 0 }
  ' "$1" | sort -u
}
# What scripts/deps.sh installs that a case skips without: the reason the case
# gives, then the package. Where the package is installed, such a skip is a fault.
setup_skips=(
  "no SoundFont installed|timgm6mb-soundfont"
  "no window manager (openbox) installed|openbox"
)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# skips LANE TREE: after a ctest run in TREE, says how many cases it skipped and
# why; fails when one skipped for want of root or a mount namespace (the reason
# each such test gives) although both are here, or for want of something the
# set-up installed (setup_skips).
skips() {
  local lane=$1 log="$2/Testing/Temporary/LastTest.log" skipped status=0 entry
  [ -f "$log" ] || { echo "$lane: no test log in $2" >&2; return 1; }
  skipped=$(skipped_cases "$log")
  echo "$lane: $(grep -c . <<<"$skipped" || true) cases skipped"
  [ -z "$skipped" ] || sed 's/^/  /' <<<"$skipped"
  if [ "$simulators_run" -eq 1 ] && grep -q 'mount namespace' <<<"$skipped"; then
    echo "$lane: cases that need root and a mount namespace skipped, although both are here" >&2
    status=1
  fi
  for entry in "${setup_skips[@]}"; do
    if grep -qF -- "${entry%%|*}" <<<"$skipped" && installed "${entry#*|}"; then
      echo "$lane: cases skipped with \"${entry%%|*}\", although the set-up installed ${entry#*|}" >&2
      status=1
    fi
  done
  return "$status"
}

# ran_tests OUTPUT: how many tests a ctest run (its output in the file OUTPUT)
# ran: every result line but those of tests it did not run (disabled, no
# executable, skipped by ctest itself).
ran_tests() {
  grep -E '^ *[0-9]+/[0-9]+ +Test +#[0-9]+: ' "$1" | grep -cvE '\*\*\*(Not Run|Skipped)|Not Run \(Disabled\)' || true
}
# listed_tests TREE ARGS...: how many tests `ctest -N` lists for the same selection.
listed_tests() {
  local tree=$1
  shift
  ctest --test-dir "$tree" -N "$@" | sed -n 's/^Total Tests: \([0-9][0-9]*\)$/\1/p'
}
# cases_per_test LOG: for each test of a ctest run (LOG is its LastTest.log),
# its name and how many cases its process ran, as its GoogleTest ("[==========]
# N tests from M test suites ran.") or Python unittest ("Ran N tests in") summary
# says; "-" for a test that printed neither (a check that is no test framework's,
# or a process that died before its summary, which ctest fails).
cases_per_test() {
  awk '
    /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, " Test: ") + 7); ran = "-"; next }
    /^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\./ { ran = $2; next }
    /^Ran [0-9]+ tests? in / { ran = $2; next }
    /^<end of output>$/ && name != "" { print name "\t" ran; name = "" }
  ' "$1"
}
# counted_ctest LANE TREE ARGS...: one ctest run in TREE (ARGS: its options and
# selection), its output shown as it comes. It says how many cases the run's
# processes ran, and fails when the selection matches no test, when it ran
# fewer tests than it lists and when one of its test processes ran no case (a
# shard beyond the last case, a filter that names none): a guard that ran
# nothing passes nothing.
counted_ctest() {
  local lane=$1 tree=$2 out status=0 ran listed per_test empty
  shift 2
  out=$(mktemp -p "$work" ctest.XXXXXX)
  # Listed first: `ctest -N` writes a LastTest.log of its own, which would hide
  # the run's from the counts below and from skips.
  listed=$(listed_tests "$tree" "$@")
  ctest --test-dir "$tree" --no-tests=error "$@" 2>&1 | tee "$out" || status=$?
  ran=$(ran_tests "$out")
  echo "$lane: ran $ran of the ${listed:-?} tests listed"
  if [ -z "$listed" ] || [ "$ran" -lt "$listed" ]; then
    echo "$lane: ran fewer tests than it lists" >&2
    status=1
  fi
  per_test=$(cases_per_test "$tree/Testing/Temporary/LastTest.log")
  echo "$lane: $(awk -F '\t' '$2 != "-" { n += $2; p++ } END { printf "%d cases in %d test processes", n, p }' <<<"$per_test")$(
    awk -F '\t' '$2 == "-" { l = l (l ? ", " : "") $1 } END { if (l) printf "; without a case count: %s", l }' <<<"$per_test")"
  empty=$(awk -F '\t' '$2 == "0" { print "  " $1 }' <<<"$per_test")
  if [ -n "$empty" ]; then
    echo "$lane: these test processes ran no case:" >&2
    echo "$empty" >&2
    status=1
  fi
  return "$status"
}

# What the normal tree builds: everything outside tests/ (the program, its
# tools, the tour, the benchmarks), the executables of the tests its lanes run
# (the unit tests, and the web engine's cases, which ctest lists only once
# built) and the virtual serial port's shim for the tour. The screen tests and
# those over the virtual serial port or a full file system run in the sanitizer
# tree: built here too, they would only lengthen the build that every lane
# waits for. A unit test left out here fails its lane (not run), a web engine
# executable left out leaves its selection empty, which fails too.
web_executables=(coding_web_tests app_library_web_tests coding_page_sim_tests)
normal_targets() {
  local outputs
  ninja -C "$root/build" -t query all | awk '/^  input:/ { on = 1; next } /^  outputs:/ { on = 0 } on && $1 != "tests/all" { print $1 }'
  outputs=$(ninja -C "$root/build" -t targets all | sed 's/: [^:]*$//')
  ctest --test-dir "$root/build" -N -L unit --show-only=json-v1 | grep -oE '"[^"]+"' | tr -d '"' |
    awk -v tree="$root/build/" 'index($0, tree) == 1 { print substr($0, length(tree) + 1) }' |
    grep -Fx -f <(echo "$outputs") | sort -u
  printf '%s\n' "${web_executables[@]}" brenlow_vserial_shim
}
build() {
  configure_build >/dev/null
  local targets
  mapfile -t targets < <(normal_targets)
  cmake --build "$root/build" -j "$jobs" --target "${targets[@]}"
}
# run.sh on the tree just built must find nothing to compile or link: its
# options are this tree's (scripts/env.sh), so that either script reuses what
# the other built. Fails when run.sh would configure the tree otherwise, or
# build elsewhere. (The asset bundle's copy runs at every build.)
run_reuses_build() {
  local out status=0 rebuilt
  out=$("$root/scripts/run.sh" --build-only 2>&1) || status=$?
  rebuilt=$(grep -cE '^\[[0-9]+/[0-9]+\] (Building|Linking) ' <<<"$out" || true)
  if [ "$status" -ne 0 ] || [ "$rebuilt" -ne 0 ] || grep -q 'build-lenient' <<<"$out"; then
    tail -n 30 <<<"$out"
    echo "run.sh compiled or linked $rebuilt steps again on test.sh's tree: its configuration of build/ differs from test.sh's" >&2
    return 1
  fi
  echo "run.sh finds build/ built: nothing to compile or link"
}

# The normal tree runs the unit tests and the cases that run the web
# engine (which its sanitizer twin does not build); the screen tests and the
# tests against the simulator run under the sanitizers, where every click,
# wheel and unplug is checked too (the tour drives the normal tree's screens
# against the simulator).
web_cases='^(BlockPage\.|Share/BlockPageLanguages\.|AppLibrary\.|CodingPageSim\.)'
tests() {
  local status=0
  counted_ctest "the web engine cases" "$root/build" --output-on-failure -j "$jobs" --timeout 600 -R "$web_cases" ||
    status=$?
  skips "the web engine cases" "$root/build" || status=1
  counted_ctest "the unit tests" "$root/build" --output-on-failure -j "$jobs" --timeout 600 -L unit || status=$?
  skips "the unit tests" "$root/build" || status=1
  echo "in the normal tree: $(ctest --test-dir "$root/build" -N -R "$web_cases" | grep -c 'Test *#') web engine cases and $(ctest --test-dir "$root/build" -N -L unit | grep -c 'Test *#') unit tests"
  return "$status"
}

tour() {
  if [ "$(id -u)" -eq 0 ]; then
    "$root/scripts/tour.sh" --no-build
  else
    echo "(skipped: the tour's virtual serial port needs root)"
  fi
}

fuzz_build() {
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DBRENLOW_WERROR=ON -DBRENLOW_WITH_UI=OFF -DBRENLOW_FUZZ=ON -DBRENLOW_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # The targets that fuzz_runs runs and what they link, nothing else.
  local targets
  mapfile -t targets < <(fuzz_runs | awk '{ print $1 }' | sort -u)
  nice -n 10 cmake --build "$root/build-fuzz" -j "$jobs" --target "${targets[@]}"
}

# The fuzz runs (fixed seeds and run counts) are single-threaded, so they run
# side by side, at most one per core; a failed run shows the end of its log.
# The two longest targets run as two halves with their own seeds, so that no
# single run is left to end the script alone.
# Every reply-stream input runs on a fresh application (its own registry), so
# a run costs a start-up; the other file readers run on one application core
# each, so their runs are cheap, and their longest input lets the deep-nesting
# seeds through.
fuzz_runs() {
  for seed in 1 2; do
    echo "reply_stream_fuzzer $seed corpus -runs=3000 -max_len=8192"
    echo "stroke_fill_fuzzer $seed stroke-corpus -runs=1500 -max_len=4096"
  done
  echo "experiment_file_fuzzer 1 file-corpus -runs=4000 -max_len=16384"
  echo "gif_file_fuzzer 1 gif-corpus -runs=4000 -max_len=16384 -rss_limit_mb=4096"
  for reader in control composer settings python workspace; do
    echo "${reader}_file_fuzzer 1 $reader-corpus -runs=1000 -max_len=131072"
  done
}
# A unit's time-out counts wall time, and these runs are niced beside the
# sanitizer tests: on two cores a unit that needs 70 ms of processor can wait
# seconds for it. A hang never ends, so a bound of minutes still catches one.
fuzz_one() {
  local target=$1 seed=$2 corpus=$3
  shift 3
  local name="$target-$seed"
  # Crash and slow-unit files stay beside the run, out of the work tree.
  mkdir -p "$work/$name" "$work/$name.artifacts"
  QT_LOGGING_RULES='brenlow.*=false' UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$root/build-fuzz/tests/fuzz/$target" -seed="$seed" -timeout=120 -artifact_prefix="$work/$name.artifacts/" "$@" \
    "$work/$name" "$root/tests/fuzz/$corpus" >"$work/$name.log" 2>&1 ||
    { echo "$target (seed $seed) failed:"; tail -n 60 "$work/$name.log"; return 1; }
  echo "$target (seed $seed): $(grep -E '^Done [0-9]+ runs' "$work/$name.log")"
}
export -f fuzz_one
export root work
fuzz() {
  fuzz_runs | nice -n 10 xargs -P "$jobs" -L 1 bash -c 'fuzz_one "$@"' fuzz_one
}

# Configured beside the normal build (one process, while that build's jobs
# wait on each other at its start), built after it.
sanitizer_configure() {
  cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DBRENLOW_WERROR=ON -DBRENLOW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
}
sanitizer_build() {
  # The tests and what they use, not the tools (the tour runs the normal tree).
  cmake --build "$root/build-asan" -j "$jobs" --target tests/all
}

# Leaks of the system's libraries that the program cannot free are listed,
# each with its reason, in tests/support/leak-suppressions.txt. The cases that
# run the web engine (the block page, the application library's editor
# process, the coding page against the simulator) are not built in this tree
# (tests/integration/CMakeLists.txt); the normal lane runs them.
sanitizer_tests() {
  local status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/tests/support/leak-suppressions.txt:print_suppressions=0" \
    counted_ctest "under the sanitizers" "$root/build-asan" --output-on-failure -j "$jobs" --timeout 900 || status=$?
  skips "under the sanitizers" "$root/build-asan" || status=1
  echo "under the sanitizers: $(ctest --test-dir "$root/build-asan" -N -L ui | grep -c 'Test *#') screen test processes and $(ctest --test-dir "$root/build-asan" -N -L integration | grep -c 'Test *#') simulator, link and file system test processes"
  return "$status"
}

# Four lanes run side by side, so that one lane's waits (the tests' device
# time-outs, the tour's application, a lone long fuzz run) leave the cores to
# the others: the normal tree's tests; the sanitizer build and its tests, the
# longest lane; the tour and the Windows layer; the fuzz build and its runs, at
# a lower priority (in their functions above), as they have the most time to
# spare. The fuzz lane needs nothing of the normal tree: it starts beside the
# normal build and takes the cores that build leaves idle (its configure, its
# last links), so that less of it is left to share the cores with the
# sanitizer lane. The others start after the normal build. Their output follows
# the tests'.
lane() {
  local log=$1
  shift
  "$@" >"$log" 2>&1
}
sanitizer_lane() {
  if [ "$sanitizer_configured" -eq 0 ]; then
    cat "$work/sanitizer-configure.log"
    echo "the sanitizer tree's configuration failed" >&2
    return 1
  fi
  stage "sanitizer build (the tests but the web engine's cases)" sanitizer_build &&
    stage "tests under the sanitizers" sanitizer_tests
}
tour_lane() {
  stage "screenshot tour" tour
  stage "Windows layer (cross-built with its resources)" "$root/scripts/windows-layer-check.sh" "$root/build"
}
fuzz_lane() {
  stage "fuzz build" fuzz_build
  stage "fuzzing the reply stream and the file readers" fuzz
}
lane "$work/fuzz-lane.log" fuzz_lane &
fuzz_pid=$!
sanitizer_configure >"$work/sanitizer-configure.log" 2>&1 &
sanitizer_configure_pid=$!
if ! stage "build" build; then
  echo "test.sh: the build failed; the fuzz lane ends first" >&2
  wait "$sanitizer_configure_pid" || true
  wait "$fuzz_pid" || true
  cat "$work/fuzz-lane.log"
  exit 1
fi
failed=0
sanitizer_configured=1
wait "$sanitizer_configure_pid" || sanitizer_configured=0
stage "run.sh on the built tree" run_reuses_build || failed=1
echo "== the sanitizer build and its tests, the screenshot tour, the Windows layer and the fuzz lane go beside the tests; their output follows"
lane "$work/sanitizer-lane.log" sanitizer_lane &
sanitizer_pid=$!
lane "$work/tour-lane.log" tour_lane &
tour_pid=$!
stage "tests" tests || failed=1
wait "$sanitizer_pid" || failed=1
cat "$work/sanitizer-lane.log"
wait "$tour_pid" || failed=1
cat "$work/tour-lane.log"
wait "$fuzz_pid" || failed=1
cat "$work/fuzz-lane.log"
echo "== time per stage (the lanes overlap)"
cat "$times"
echo "$(printf '%6d s' "$SECONDS")  in all"
if [ "$failed" -ne 0 ]; then
  echo "test.sh: FAILED" >&2
  exit 1
fi
