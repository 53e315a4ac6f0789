#!/usr/bin/env bash
# Runs a command under an X server of its own (Xvfb, 1400 x 760 unless
# BRENLOW_XVFB_SCREEN says otherwise). The server picks a free display itself
# and names it, so any number of these start side by side without taking one
# another's display.
#   with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
screen=${BRENLOW_XVFB_SCREEN:-1400x760x24}
dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
# The server writes its display number once it accepts clients; an empty read
# means it ended first.
read -r display <"$dir/display" || true
if [ -z "${display:-}" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
# A session's runtime folder, as a desktop gives one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$dir/runtime"
  export XDG_RUNTIME_DIR="$dir/runtime"
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
