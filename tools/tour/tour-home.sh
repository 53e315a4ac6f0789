#!/usr/bin/env bash
# Runs the tour (the command given) with the user's folders at /home/teacher on
# a file system of its own, so that the file dialogs show the same paths in
# every run and nothing is left behind; the toolkit's own settings (a file
# dialog's history) go there too. Only inside the private mount namespace of
# the virtual serial port; elsewhere the tour keeps its temporary folder.
set -euo pipefail
here=$(readlink /proc/self/ns/mnt)
init=$(readlink /proc/1/ns/mnt 2>/dev/null || true)
if [ -n "${VSERIAL_MNT_NS:-}" ] && [ "$here" = "$VSERIAL_MNT_NS" ] && [ "$here" != "$init" ]; then
  mount -t tmpfs -o mode=0755,size=256m brenlow-tour-home /home
  mkdir -p /home/teacher/.config
  export BRENLOW_TOUR_HOME=/home/teacher XDG_CONFIG_HOME=/home/teacher/.config
fi
exec "$@"
