#!/usr/bin/env bash
# Installs what is missing, builds Brenlow and starts it.
#   ./scripts/run.sh [ARG...]                starts Brenlow
#   ./scripts/run.sh --simulator [ARG...]    starts the device simulator and Brenlow together on a
#                                            virtual serial port (root only: a private mount namespace)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

simulator=0
# Without a display Qt aborts only after the whole build; say at once what to do.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; start it under a virtual X server: xvfb-run -a -s \"-screen 0 1400x760x24\" ./scripts/run.sh${*:+ $*}" >&2
  exit 2
fi
if [ "${1:-}" = "--simulator" ]; then
  simulator=1
  shift
  [ "$(id -u)" -eq 0 ] || { echo "run.sh --simulator needs root (it makes a private mount namespace)" >&2; exit 1; }
fi

"$root/scripts/deps.sh"
source "$root/scripts/env.sh"
# The coding page's web view cannot start its sandbox as root; only these
# scripts turn it off then (the program itself never does).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"; fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DBRENLOW_WERROR=OFF >/dev/null
if [ "$simulator" -eq 0 ]; then
  cmake --build "$root/build" -j "$(nproc)" --target velmora app
  exec "$root/build/velmora" "$@"
fi

cmake --build "$root/build" -j "$(nproc)" --target velmora app devsim brenlow_vserial_shim
harness="$root/tests/support/virtual-serial.sh"
exec "$harness" run --shim "$root/build/tests/support/libbrenlow_vserial_shim.so" -- \
  "$harness" with-simulator --devsim "$root/build/tools/devsim/devsim" -- "$root/build/velmora" "$@"
