#!/usr/bin/env bash
# The main job: builds the project, creates the demo database (once) and runs
# the balance sheet of the last twelve months for every warehouse of the
# session's current company.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build

db=build/demo-db
if [ ! -f "$db/korva.db" ]; then
  ./build/korva-server init "$db"
fi
today=$(date +%d/%m/%Y)
start=$(date -d '-12 months +1 day' +%d/%m/%Y)
warehouses=$(./build/korva-server sql "$db" \
  "select codigo_almoxarifado from korva_mat.almoxarifado where codigo_empresa = korva.pkg_korva.get_empresa order by 1" \
  | tail -n +2 | paste -sd, -)
echo "Balanço Patrimonial (Financeiro): $start a $today, data base $today, almoxarifados $warehouses"
./build/balanco --db "$db" --de "$start" --ate "$today" --base "$today" --almoxarifados "$warehouses"
