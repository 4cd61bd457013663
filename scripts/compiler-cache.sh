# Sourced by the build scripts: where ccache is installed, compile through it, keyed on paths
# relative to this checkout, so a build in any checkout reuses what an earlier one compiled.
cache_options=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  cache_options=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
