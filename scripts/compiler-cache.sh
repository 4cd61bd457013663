# Sourced by the build scripts: where ccache is installed, compile through it, keyed on paths
# relative to this checkout, so a build in any checkout reuses what an earlier one compiled.
cache_options=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  # Debug information names the build folder; leaving it out of the key lets another checkout
  # of the same sources hit the cache.
  export CCACHE_NOHASHDIR=1
  cache_options=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
