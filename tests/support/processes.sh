# shellcheck shell=bash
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
    # shellcheck disable=SC2034 # the caller's variable, by its name
    started_pid=$!
}

# stop_process PID: ends a process this script started (TERM) and waits until
# it has gone; nothing for an empty PID or a process that has already ended.
# One that has gone is not waited for: a wait that a signal's trap cut short
# may have collected it unseen by the shell, whose wait would then last until
# every other child of the script had ended.
stop_process() {
    [ -n "${1:-}" ] || return 0
    kill -TERM "$1" 2>/dev/null || return 0
    wait "$1" 2>/dev/null || true
}

# end_as STATUS CLEANUP: ends the script as its command ended (STATUS, as
# wait gave it): by the same signal when a signal ended the command (129 to
# 159), so that whatever ran the script sees that, after CLEANUP (the
# function that the script's EXIT trap runs) has run; with STATUS otherwise,
# the EXIT trap cleaning up.
end_as() {
    local status=$1 cleanup=$2
    if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
        "$cleanup"
        trap - EXIT "$((status - 128))"
        # The script is no part of what failed: no core of its own.
        ulimit -c 0
        kill -n "$((status - 128))" "$$"
    fi
    exit "$status"
}

# The signals that end a script, each with the status a shell gives for it;
# the script's EXIT trap then cleans up. The first of them shuts out the rest
# before the script exits: a second one (the process group stopped as a whole,
# then the wrapper around it stopping its command) taken at the start of the
# clean-up would end the script there, its simulator or display left running.
# A signal that came meanwhile waits as pending and is dropped once ignored.
exit_on_signals() {
    trap 'finish_cleanup_first; exit 129' HUP
    trap 'finish_cleanup_first; exit 130' INT
    trap 'finish_cleanup_first; exit 143' TERM
}

# The first thing a clean-up does: a second signal (a process group stopped
# as a whole: a terminal's Ctrl-C, timeout) would otherwise end the clean-up
# half way, leaving what it had still to end or remove.
finish_cleanup_first() {
    trap '' HUP INT TERM
}
