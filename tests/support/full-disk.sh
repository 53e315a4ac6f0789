#!/usr/bin/env bash
# A full file system for save tests. Tests only.
#
#   full-disk.sh run -- COMMAND [ARG...]
#       Runs COMMAND in a new private mount namespace (root only) with a 1 MB
#       tmpfs mounted on a fresh folder, named in BRENLOW_FULL_DISK. The mount
#       goes with the namespace when COMMAND ends, and no one else sees it.
#       Without root or mount namespaces it runs COMMAND as it is, and the tests
#       that need the file system skip themselves.
set -euo pipefail

me=$(readlink -f "${BASH_SOURCE[0]}")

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
    disk=$(mktemp -d /tmp/full-disk.XXXXXX)
    mount -t tmpfs -o size=1m,mode=0700 fulldisk "$disk"
    status=0
    BRENLOW_FULL_DISK=$disk "$@" || status=$?
    umount "$disk"
    rmdir "$disk"
    exit "$status"
    ;;
*)
    echo "usage: full-disk.sh run -- COMMAND [ARG...]" >&2
    exit 2
    ;;
esac
