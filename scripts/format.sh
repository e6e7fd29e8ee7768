#!/usr/bin/env bash
# format.sh [--check] [FILE...]: formats the C++ sources of the repository
# (every tracked .cpp and .h, or the files given) in place with clang-format
# and the house style of .clang-format. --check changes nothing: it lists the
# files that are not formatted and fails when there is any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
if ! command -v clang-format >/dev/null; then
  echo "clang-format não está instalado (scripts/install-deps.sh)" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
if [ "$check" -eq 1 ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then echo "$f"; bad=1; fi
  done
  exit "$bad"
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
