# Sourced by the harness's scripts (virtual-serial.sh, with-xvfb.sh,
# full-disk.sh, scripts/tour.sh): the commands they wrap run beside the script,
# not in its foreground. A script's trap waits for a foreground command to
# end, so a script stopped by TERM would clean up only once its command had
# ended by itself; run beside it, the trap runs at once and ends the command
# first.

# start_beside VAR COMMAND [ARG...]: starts COMMAND in the background with the
# script's standard input, and with the keyboard's interrupt and quit acting
# on it as on a foreground command (a script's background commands ignore
# them otherwise); its process id goes into the variable named VAR.
start_beside() {
    local -n started_pid=$1
    shift
    (
        trap - INT QUIT
        exec "$@"
    ) <&0 &
    started_pid=$!
}

# stop_process PID: ends a process this script started (TERM) and waits until
# it has gone; nothing for an empty PID or a process that has already ended.
stop_process() {
    [ -n "${1:-}" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# The signals that end a script, each with the status a shell gives for it;
# the script's EXIT trap then cleans up.
exit_on_signals() {
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}
