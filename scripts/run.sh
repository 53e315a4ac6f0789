#!/usr/bin/env bash
# Installs what is missing, builds Brenlow and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/deps.sh"
source "$root/scripts/env.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target velmora app

exec "$root/build/velmora" "$@"
