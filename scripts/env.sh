# Sourced by the other scripts: compiler cache settings shared by every build, so
# that a fresh clone in another folder on the same machine still hits the cache.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# moc's outputs, kept the same way (cmake/moc-cache.py).
export BRENLOW_MOC_CACHE=${BRENLOW_MOC_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brenlow-moc}
