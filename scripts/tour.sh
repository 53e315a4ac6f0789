#!/usr/bin/env bash
# The screenshot tour: builds the application, starts the device simulator on a
# virtual serial port and the tour under Xvfb, and saves one picture per page
# to build/tour/NN-name.png. Fails when a page cannot be shown. Root only (the
# virtual serial port needs a private mount namespace). With --steps, only the
# pictures from FIRST up to END (exclusive), in one part.
#   ./scripts/tour.sh [--no-build] [--steps FIRST END]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build="$root/build"

no_build=""
steps=""
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) no_build=1; shift ;;
    --steps)
      [[ "${2:-}" =~ ^[0-9]+$ && "${3:-}" =~ ^[0-9]+$ ]] || { echo "tour.sh: --steps FIRST END" >&2; exit 2; }
      steps="$2 $3"; shift 3 ;;
    *) echo "usage: tour.sh [--no-build] [--steps FIRST END]" >&2; exit 2 ;;
  esac
done

if [ -z "$no_build" ]; then
  "$root/scripts/deps.sh"
  source "$root/scripts/env.sh"
  configure_build >/dev/null
  cmake --build "$build" -j 4 --target brenlow_tour devsim brenlow_vserial_shim brenlow_assets
fi
[ "$(id -u)" -eq 0 ] || { echo "tour.sh needs root (the virtual serial port makes a private mount namespace)" >&2; exit 1; }
# The coding page's web view cannot start its sandbox as root; only these
# scripts turn it off then (the program itself never does).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"; fi

# The web engine's description of its graphics set-up stays out of the log.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}qt.webenginecontext.info=false"

out="$build/tour"
rm -rf "$out"
mkdir -p "$out"
harness="$root/tests/support/virtual-serial.sh"
# The tour walks in two parts side by side, each in an application, X server,
# virtual port and simulator of its own; each part starts from a fresh
# application, as every step does. The second part starts at the Arabic gauges
# picture, where each takes about half the time.
parts=("1 82" "82 100000")
if [ -n "$steps" ]; then parts=("$steps"); fi
# shellcheck source=../tests/support/processes.sh
source "$root/tests/support/processes.sh"
# Stopped (TERM, INT, HUP), the tour ends its parts, each of which ends its
# application, simulator and X server and removes what it made.
logs=""
pids=()
stop_parts() {
  finish_cleanup_first
  local pid
  for pid in "${pids[@]}"; do stop_process "$pid"; done
  if [ -n "$logs" ]; then rm -rf "$logs"; fi
}
trap stop_parts EXIT
exit_on_signals
logs=$(mktemp -d)
for i in "${!parts[@]}"; do
  # shellcheck disable=SC2086 # the part's two step numbers
  "$root/tests/support/with-xvfb.sh" \
    "$harness" run --shim "$build/tests/support/libbrenlow_vserial_shim.so" -- \
    "$harness" with-simulator --devsim "$build/tools/devsim/devsim" -- \
    "$root/tools/tour/tour-home.sh" "$build/tools/tour/brenlow_tour" "$build/data" "$out" ${parts[$i]} >"$logs/$i" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!parts[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  pids[i]=""
  if [ "$code" -ne 0 ]; then
    status=1
    # A part that died says so (its log names the last picture it took).
    if [ "$code" -gt 128 ]; then
      echo "tour: the part from step ${parts[$i]%% *} died (signal $((code - 128)))" >&2
    else
      echo "tour: the part from step ${parts[$i]%% *} failed" >&2
    fi
  fi
  cat "$logs/$i"
done
count=$(find "$out" -name '*.png' | wc -l)
echo "tour: $count pictures in $out"
exit "$status"
