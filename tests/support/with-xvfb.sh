#!/usr/bin/env bash
# Runs a command under an X server of its own (Xvfb, 1400 x 760 unless
# BRENLOW_XVFB_SCREEN says otherwise). The server picks a free display itself
# and names it, so any number of these start side by side without taking one
# another's display. Ended early (TERM, INT, HUP), it ends COMMAND, then the
# server, and leaves no folder behind.
#   with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
# shellcheck source=processes.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/processes.sh"
screen=${BRENLOW_XVFB_SCREEN:-1400x760x24}
dir=""
server=""
command=""
cleanup() {
  finish_cleanup_first
  stop_process "$command"
  stop_process "$server"
  if [ -n "$dir" ]; then rm -rf "$dir"; fi
}
trap cleanup EXIT
exit_on_signals
dir=$(mktemp -d)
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
export DISPLAY=":$display"
start_beside command "$@"
status=0
wait "$command" 2>/dev/null || status=$?
command=""
end_as "$status" cleanup
