#!/usr/bin/env bash
# build.sh DIR [--preset NAME] [cmake options...]: configures and builds the
# project in DIR with the settings of a configure preset of CMakePresets.json
# (plain, the default, or asan) and any -D options given after it.
#
# DIR is configured when it has no build yet, and configured anew from a fresh
# cache whenever the preset or the options differ from those it was last
# configured with: an option left out goes back to its default instead of
# staying as an older run set it. The build uses every core of the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
preset=plain
if [ "${1:-}" = --preset ]; then
  preset=${2:?build.sh: falta o nome do preset}
  shift 2
fi
# Paths relative to the checkout let a new clone reuse the compiler cache;
# with debug information ccache would also hash the build folder unless told
# not to (the objects then name the first folder's path as their build folder).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
stamp=$dir/.korva-configure
wanted=$(printf '%s\n' "--preset $preset" "$@")
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  fresh=()
  [ -f "$dir/CMakeCache.txt" ] && fresh=(--fresh)
  rm -f "$stamp"
  (cd "$root" && cmake "${fresh[@]}" --preset "$preset" -B "$dir" "$@" >/dev/null)
  printf '%s\n' "$wanted" > "$stamp"
fi
cmake --build "$dir" -j "$(nproc)"
