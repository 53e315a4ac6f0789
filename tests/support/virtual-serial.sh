#!/usr/bin/env bash
# The virtual serial port: lets an unmodified serial library find, list and open
# a pseudo-terminal (the device simulator's port) as if it were a USB serial
# adapter. Tests only.
#
# Two things stand in the way, and both are handled without touching the
# library: it looks every port up under /sys/class/tty/<name>, where a
# pseudo-terminal has no entry, and it reads the modem lines when it opens a
# port, which a pseudo-terminal refuses. So a command runs in a private mount
# namespace where a tmpfs bound over /sys/class/tty holds the system's own
# entries plus one per simulated port (with the sysfs shape of a USB adapter:
# bus, vendor and product files in the parent folders), with /dev/<name> linking
# to the pseudo-terminal, and with a small preloaded library that answers the
# modem-line requests (vserial_shim.c).
#
#   virtual-serial.sh run [--shim SO] [--preload-first SO] -- COMMAND [ARG...]
#       Runs COMMAND in a new private mount namespace (root only) with the shim
#       preloaded, after --preload-first (the sanitizer runtime in a sanitizer
#       build). Without root or mount namespaces it runs COMMAND as it is, and
#       tests that need the port skip themselves. However COMMAND ends, the
#       ports plugged in the namespace are unplugged after it.
#   virtual-serial.sh plug NAME PTY [PRODUCT]
#       Inside "run": adds the port /dev/NAME for the pseudo-terminal PTY, as a
#       USB adapter whose product text is PRODUCT (default "USB to UART Bridge").
#   virtual-serial.sh unplug NAME
#       Inside "run": removes the port again (the cable is pulled).
#   virtual-serial.sh with-simulator --devsim PATH [--name NAME] [DEVSIM OPTION...] -- COMMAND [ARG...]
#       Inside "run": starts the simulator, plugs its port, runs COMMAND, and
#       unplugs and stops the simulator when COMMAND ends. Ended early (a
#       failed start, TERM, INT, HUP), it ends COMMAND and the simulator and
#       leaves neither the port nor the simulator's folder behind.
#
# /dev is shared with the rest of the system, so every port needs its own name;
# a name that is a real device is refused, and only the links made here are
# ever removed.
set -euo pipefail

me=$(readlink -f "${BASH_SOURCE[0]}")
# shellcheck source=processes.sh
source "$(dirname "$me")/processes.sh"
tty_dir=/sys/class/tty
sim_dir=$tty_dir/.usb-sim

# How long the simulator may take to report its port: generous, for a loaded machine.
start_limit_s=120

die() {
    echo "virtual-serial: $*" >&2
    exit 1
}

# The namespace that "run" made, and only that one, may be changed.
require_namespace() {
    local here init
    here=$(readlink /proc/self/ns/mnt)
    init=$(readlink /proc/1/ns/mnt 2>/dev/null || true)
    [ -n "${VSERIAL_MNT_NS:-}" ] && [ "$here" = "$VSERIAL_MNT_NS" ] && [ "$here" != "$init" ] ||
        die "$1 must run inside '$(basename "$me") run' (a private mount namespace)"
}

check_name() {
    [[ "$1" =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || die "port name '$1' is not a plain tty name"
}

# The first plug in a namespace puts a tmpfs with the system's entries over
# /sys/class/tty; the entries are the same relative links, which resolve into
# the real /sys/devices from there.
ensure_overlay() {
    [ -d "$sim_dir" ] && return 0
    local staging
    staging=$(mktemp -d /tmp/vserial.XXXXXX)
    mount -t tmpfs -o mode=0755,size=1m vserial "$staging"
    cp -a "$tty_dir/." "$staging/"
    mkdir "$staging/.usb-sim"
    mount --bind "$staging" "$tty_dir"
    umount "$staging"
    rmdir "$staging"
}

cmd_plug() {
    [ $# -ge 2 ] && [ $# -le 3 ] || die "usage: plug NAME PTY [PRODUCT]"
    local name=$1 pty=$2 product=${3:-USB to UART Bridge}
    require_namespace plug
    check_name "$name"
    [[ "$pty" =~ ^/dev/pts/[0-9]+$ ]] && [ -c "$pty" ] || die "'$pty' is not a pseudo-terminal"
    if [ -e "/dev/$name" ] || [ -L "/dev/$name" ]; then
        [ -L "/dev/$name" ] && [[ "$(readlink "/dev/$name")" == /dev/pts/* ]] ||
            die "/dev/$name exists and is not a port of ours"
    fi
    ensure_overlay
    [ ! -e "$tty_dir/$name" ] || die "port $name is already plugged"

    # One USB device per port: <bus>/<device>/<interface>/<port>/tty/<port>.
    local n usb port
    n=1
    while [ -e "$sim_dir/usb$n" ]; do n=$((n + 1)); done
    usb=$sim_dir/usb$n/$n-1
    port=$usb/$n-1:1.0/$name
    mkdir -p "$port/tty/$name"
    ln -s "../../../$name" "$port/tty/$name/device"
    echo "$n" >"$usb/busnum"
    echo 2 >"$usb/devnum"
    echo 1209 >"$usb/idVendor"
    echo 5a56 >"$usb/idProduct"
    echo "$product" >"$usb/product"
    echo "Brenlow simulator" >"$usb/manufacturer"
    printf 'SIM%04d\n' "$n" >"$usb/serial"
    echo "$name" >"$sim_dir/usb$n/port"
    ln -s ".usb-sim/usb$n/$n-1/$n-1:1.0/$name/tty/$name" "$tty_dir/$name"
    ln -sfn "$pty" "/dev/$name"
}

cmd_unplug() {
    [ $# -eq 1 ] || die "usage: unplug NAME"
    local name=$1 bus
    require_namespace unplug
    check_name "$name"
    if [ -L "/dev/$name" ] && [[ "$(readlink "/dev/$name")" == /dev/pts/* ]]; then
        rm -f "/dev/$name"
    fi
    [ -d "$sim_dir" ] || return 0
    rm -f "$tty_dir/$name"
    for bus in "$sim_dir"/usb*; do
        if [ -f "$bus/port" ] && [ "$(cat "$bus/port")" = "$name" ]; then
            rm -rf "$bus"
        fi
    done
}

cmd_run() {
    local shim="" first=""
    while [ $# -gt 0 ]; do
        case $1 in
        --shim) shim=$2; shift 2 ;;
        --preload-first) first=$2; shift 2 ;;
        --) shift; break ;;
        *) die "usage: run [--shim SO] [--preload-first SO] -- COMMAND [ARG...]" ;;
        esac
    done
    [ $# -gt 0 ] || die "run needs a command"
    if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
        echo "virtual-serial: no root or no mount namespaces here: running without the virtual serial port" >&2
        exec "$@"
    fi
    local preload=""
    [ -n "$first" ] && preload=$first
    [ -n "$shim" ] && preload=${preload:+$preload:}$shim
    exec unshare -m --propagation private -- "$me" _enter "$preload" "$@"
}

# Second half of "run", inside the new namespace.
# COMMAND runs beside it, so that the ports plugged in the namespace go
# however COMMAND ends (a test that aborts, or is killed, plugs out nothing):
# their links are on the shared /dev, while the overlay that lists them goes
# with the namespace. A COMMAND ended by a signal ends this script by the same
# signal, as if it had run in its place (end_as).
run_pid=""
cmd_enter() {
    local preload=$1
    shift
    VSERIAL_MNT_NS=$(readlink /proc/self/ns/mnt)
    export VSERIAL_MNT_NS
    trap unplug_namespace EXIT
    exit_on_signals
    # Only COMMAND gets the preloads, not the shell that cleans up after it.
    if [ -n "$preload" ]; then
        start_beside run_pid env LD_PRELOAD="$preload${LD_PRELOAD:+:$LD_PRELOAD}" "$@"
    else
        start_beside run_pid "$@"
    fi
    local rc=0
    # The shell's own line on a COMMAND that a signal ended stays out of its
    # output; the status says it.
    wait "$run_pid" 2>/dev/null || rc=$?
    run_pid=""
    end_as "$rc" unplug_namespace
}

# The EXIT trap of "run": COMMAND ends first, then every port plugged in the
# namespace is unplugged.
unplug_namespace() {
    finish_cleanup_first
    stop_process "$run_pid"
    run_pid=""
    local port
    for port in "$sim_dir"/usb*/port; do
        [ -f "$port" ] || continue
        (cmd_unplug "$(<"$port")") || true
    done
}

# What with-simulator started and made. Globals: the EXIT trap runs however
# the script ends, and a failure under errexit unwinds a function's locals
# before the trap runs.
sim_pid=""
sim_work=""
sim_name=""
command_pid=""

# The EXIT trap of with-simulator: the command ends first, then the simulator;
# its port and its folder go.
stop_simulator() {
    finish_cleanup_first
    stop_process "$command_pid"
    stop_process "$sim_pid"
    if [ -n "$sim_name" ]; then "$me" unplug "$sim_name" || true; fi
    if [ -n "$sim_work" ]; then rm -rf "$sim_work"; fi
}

# The simulator's pseudo-terminal once it has reported both its port and its
# control socket (the "control" line follows the "pty" line, so that line is
# whole); nothing until then.
reported_pty() {
    grep -q '^control ' "$1" 2>/dev/null && sed -n 's/^pty //p' "$1"
}

cmd_with_simulator() {
    local devsim="" name="ttyVSIM$$" args=()
    while [ $# -gt 0 ]; do
        case $1 in
        --devsim) devsim=$2; shift 2 ;;
        --name) name=$2; shift 2 ;;
        --) shift; break ;;
        *) args+=("$1"); shift ;;
        esac
    done
    [ -x "$devsim" ] && [ $# -gt 0 ] || die "usage: with-simulator --devsim PATH [--name NAME] [DEVSIM OPTION...] -- COMMAND [ARG...]"
    require_namespace with-simulator
    check_name "$name"
    trap stop_simulator EXIT
    exit_on_signals
    sim_work=$(mktemp -d --tmpdir brenlow-devsim.XXXXXX)
    # The output file is there before the simulator starts: it is read at
    # once, while the simulator's own start may take its time.
    : >"$sim_work/out"
    # The simulator must not inherit the preloads meant for the application.
    env -u LD_PRELOAD "$devsim" --control "$sim_work/control.sock" "${args[@]}" >>"$sim_work/out" &
    sim_pid=$!
    # A loaded machine may take a while to start it; one that has ended says so at once.
    local pty="" deadline=$((SECONDS + start_limit_s))
    until pty=$(reported_pty "$sim_work/out") && [ -n "$pty" ]; do
        kill -0 "$sim_pid" 2>/dev/null || die "the simulator ended before it was ready: $(cat "$sim_work/out")"
        [ "$SECONDS" -lt "$deadline" ] || die "the simulator did not report its port within $start_limit_s s"
        sleep 0.05
    done
    sim_name=$name
    "$me" plug "$name" "$pty"
    export BRENLOW_DEVSIM_CONTROL="$sim_work/control.sock"
    start_beside command_pid "$@" 2> >(announce_after_start "virtual-serial: simulated device on /dev/$name; control socket $sim_work/control.sock")
    local rc=0
    wait "$command_pid" 2>/dev/null || rc=$?
    command_pid=""
    end_as "$rc" stop_simulator
}

# Passes the command's standard error through, and says LINE once that has been
# quiet for a second: the last line of the start-up output, easy to find.
announce_after_start() {
    local line status
    while true; do
        IFS= read -r -t 1 line && status=0 || status=$?
        if [ "$status" -eq 0 ]; then
            printf '%s\n' "$line" >&2
        elif [ "$status" -gt 128 ]; then
            [ -z "$line" ] || printf '%s' "$line" >&2
            printf '%s\n' "$1" >&2
            break
        else
            [ -z "$line" ] || printf '%s\n' "$line" >&2
            printf '%s\n' "$1" >&2
            return 0
        fi
    done
    cat >&2
}

[ $# -gt 0 ] || die "usage: run | plug | unplug | with-simulator (see the head of this script)"
command=$1
shift
case $command in
run) cmd_run "$@" ;;
_enter) cmd_enter "$@" ;;
plug) cmd_plug "$@" ;;
unplug) cmd_unplug "$@" ;;
with-simulator) cmd_with_simulator "$@" ;;
*) die "unknown command '$command'" ;;
esac
