#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configure (once) and build the project in DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# Paths relative to the checkout let a new clone reuse the compiler cache.
export CCACHE_BASEDIR="$root"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
fi
cmake --build "$dir" -j 2
