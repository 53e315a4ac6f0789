# Sourced by the other scripts: compiler cache settings shared by every build, so
# that a fresh clone in another folder on the same machine still hits the cache,
# and the normal tree's one configuration (configure_build).
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# moc's outputs, kept the same way (cmake/moc-cache.py).
export BRENLOW_MOC_CACHE=${BRENLOW_MOC_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brenlow-moc}

# The one configuration of the normal tree build/, for run.sh, test.sh and
# tour.sh alike: every compile command there (and so every compiler cache key)
# is the same whichever script built it, so each reuses all the others built;
# a second set of options would change every command and rebuild the program.
# Warnings are errors (the project's compiler builds it clean); run.sh never
# stops for one: where a compiler warns that the project's does not, it builds
# a tree of its own without (build-lenient/).
brenlow_build_options=(-G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DBRENLOW_WERROR=ON -DBRENLOW_BENCH=ON)
configure_build() {
  cmake -S "$root" -B "$root/build" "${brenlow_build_options[@]}"
}
