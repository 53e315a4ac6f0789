#!/usr/bin/env bash
# A full file system for save tests. Tests only.
#
#   full-disk.sh run -- COMMAND [ARG...]
#       Runs COMMAND in a new private mount namespace (root only) with a 1 MB
#       tmpfs mounted on a fresh folder (in TMPDIR, /tmp by default), named in
#       BRENLOW_FULL_DISK. The mount goes with the namespace when COMMAND ends,
#       and no one else sees it.
#       Without root or mount namespaces it runs COMMAND as it is, and the tests
#       that need the file system skip themselves. Ended early (TERM, INT,
#       HUP), it ends COMMAND and leaves no folder behind.
set -euo pipefail

me=$(readlink -f "${BASH_SOURCE[0]}")
# shellcheck source=processes.sh
source "$(dirname "$me")/processes.sh"

case "${1:-}" in
run)
    shift
    [ "${1:-}" = "--" ] && shift
    if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
        exec unshare --mount --propagation private "$me" inside -- "$@"
    fi
    exec "$@"
    ;;
inside)
    shift
    [ "${1:-}" = "--" ] && shift
    here=$(readlink /proc/self/ns/mnt)
    init=$(readlink /proc/1/ns/mnt 2>/dev/null || true)
    [ "$here" != "$init" ] || { echo "full-disk: not in a private mount namespace" >&2; exit 1; }
    disk=""
    command=""
    # The folder is outside the namespace (in TMPDIR, /tmp by default): it
    # goes however the script ends; the mount goes with the namespace.
    cleanup() {
        finish_cleanup_first
        stop_process "$command"
        if [ -n "$disk" ]; then
            if mountpoint -q "$disk"; then umount "$disk" || true; fi
            rmdir "$disk" || true
        fi
    }
    trap cleanup EXIT
    exit_on_signals
    disk=$(mktemp -d --tmpdir full-disk.XXXXXX)
    mount -t tmpfs -o size=1m,mode=0700 fulldisk "$disk"
    export BRENLOW_FULL_DISK=$disk
    start_beside command "$@"
    status=0
    wait "$command" 2>/dev/null || status=$?
    command=""
    end_as "$status" cleanup
    ;;
*)
    echo "usage: full-disk.sh run -- COMMAND [ARG...]" >&2
    exit 2
    ;;
esac
