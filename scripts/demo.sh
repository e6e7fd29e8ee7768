#!/usr/bin/env bash
# The main job: builds the project, creates the demo database (once) and runs
# the demo host, which loads the module and opens the balance sheet window on
# it. Without a screen the host writes the balance sheet to a PDF instead and
# prints its path. Extra arguments go to the host (--language 2, --non-modal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build

db=build/demo-db
if [ ! -f "$db/korva.db" ]; then
  ./build/korva-server init "$db"
fi
exec ./build/korva-host --db "$db" "$@"
