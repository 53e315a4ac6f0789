#!/usr/bin/env bash
# Installs what is missing, builds Brenlow and starts it.
#   ./scripts/run.sh [ARG...]                starts Brenlow
#   ./scripts/run.sh --simulator [ARG...]    starts the device simulator and Brenlow together on a
#                                            virtual serial port (root only: a private mount namespace)
#   ./scripts/run.sh --build-only            builds what the two above start, and starts nothing
# It builds in build/ with test.sh's options (scripts/env.sh), so each reuses
# what the other built. A warning never stops it: where this compiler warns
# that the project's does not, it builds and starts build-lenient/ instead,
# without warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Without a display Qt aborts only after the whole build; say at once what to do.
if [ "${1:-}" != "--build-only" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; start it under a virtual X server: xvfb-run -a -s \"-screen 0 1400x760x24\" ./scripts/run.sh${*:+ $*}" >&2
  exit 2
fi
simulator=0
build_only=0
case "${1:-}" in
  --simulator)
    simulator=1
    shift
    [ "$(id -u)" -eq 0 ] || { echo "run.sh --simulator needs root (it makes a private mount namespace)" >&2; exit 1; }
    ;;
  --build-only) build_only=1; shift ;;
esac

"$root/scripts/deps.sh"
source "$root/scripts/env.sh"
# The coding page's web view cannot start its sandbox as root; only these
# scripts turn it off then (the program itself never does).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox"; fi

targets=(velmora app)
if [ "$simulator" -eq 1 ] || [ "$build_only" -eq 1 ]; then
  targets+=(devsim brenlow_vserial_shim)
fi
tree="$root/build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
configure_build >/dev/null
if ! cmake --build "$tree" -j "$(nproc)" --target "${targets[@]}" 2>&1 | tee "$log"; then
  # GCC's "[-Werror=…]", clang's "[-Werror,…]".
  grep -q -- '\[-Werror[=,]' "$log" || exit 1
  echo "run.sh: this compiler warns where the project's does not; building build-lenient/ without warnings as errors" >&2
  tree="$root/build-lenient"
  cmake -S "$root" -B "$tree" "${brenlow_build_options[@]}" -DBRENLOW_WERROR=OFF >/dev/null
  cmake --build "$tree" -j "$(nproc)" --target "${targets[@]}"
fi
rm -f "$log"
[ "$build_only" -eq 0 ] || exit 0

if [ "$simulator" -eq 0 ]; then
  exec "$tree/velmora" "$@"
fi
harness="$root/tests/support/virtual-serial.sh"
exec "$harness" run --shim "$tree/tests/support/libbrenlow_vserial_shim.so" -- \
  "$harness" with-simulator --devsim "$tree/tools/devsim/devsim" -- "$tree/velmora" "$@"
