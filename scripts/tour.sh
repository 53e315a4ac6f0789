#!/usr/bin/env bash
# The screenshot tour: builds the application, starts the device simulator on a
# virtual serial port and the tour under Xvfb, and saves one picture per page
# to build/tour/NN-name.png. Fails when a page cannot be shown. Root only (the
# virtual serial port needs a private mount namespace).
#   ./scripts/tour.sh [--no-build]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build="$root/build"

if [ "${1:-}" != "--no-build" ]; then
  "$root/scripts/deps.sh"
  source "$root/scripts/env.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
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
"$root/tests/support/with-xvfb.sh" \
  "$harness" run --shim "$build/tests/support/libbrenlow_vserial_shim.so" -- \
  "$harness" with-simulator --devsim "$build/tools/devsim/devsim" -- \
  "$build/tools/tour/brenlow_tour" "$build/data" "$out"
count=$(find "$out" -name '*.png' | wc -l)
echo "tour: $count pictures in $out"
