#!/usr/bin/env bash
# The balance sheet chain's work as instructions, counted by valgrind
# (callgrind, only inside the chain's opening), at two or more scales of the
# benchmark's demo databases. Times on a shared machine drift and include the
# waits for memory; an instruction count does neither, so its growth per unit
# of scale is the work's own, apart from what larger files cost the caches.
#
#   bash bench/balanco/instructions.sh [SCALE ...]      (default: 10 100)
#
# Uses build/ (bash scripts/build.sh build) and the cached demo databases of
# bench_balanco_queries (/tmp/korva-bench-db-<scale>, or KORVA_BENCH_CACHE),
# making those that are missing. Under valgrind the chain runs some fifty
# times slower: a few minutes at scale 100.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
scales=("$@")
[ ${#scales[@]} -eq 0 ] && scales=(10 100)
if ! command -v valgrind >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind >/dev/null
  else
    echo "instructions.sh: valgrind is missing (apt-get install valgrind)" >&2
    exit 1
  fi
fi
for b in build/balanco build/korva-server; do
  [ -x "$b" ] || { echo "instructions.sh: $b is missing (bash scripts/build.sh build)" >&2; exit 1; }
done
cache=${KORVA_BENCH_CACHE:-/tmp}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The benchmark's dates: the last 400 days, base date today.
de=$(date -d "-400 days" +%d/%m/%Y)
hoje=$(date +%d/%m/%Y)

declare -A refs
for s in "${scales[@]}"; do
  folder="$cache/korva-bench-db-$s"
  if [ ! -f "$folder/korva.db" ]; then
    echo "generating the scale $s demo database in $folder ..."
    build/korva-server init "$folder" --scale "$s" --force >/dev/null
  fi
  user=$(sed -n 's/^KORVA_DEMO_USER=//p' "$folder/demo-credentials.conf")
  sed -n 's/^KORVA_DEMO_PASSWORD=//p' "$folder/demo-credentials.conf" | tr -d '\n' >"$work/pw"
  chmod 600 "$work/pw"
  almox=$(build/korva-server sql "$folder" --user "$user" --password-file "$work/pw" \
            "select codigo_almoxarifado from korva_mat.almoxarifado order by 1" | tail -n +2 | paste -sd, -)
  valgrind --tool=callgrind --toggle-collect='korva::balanco::TBalancoQueries::Abre()' \
    --callgrind-out-file="$work/cg.$s" \
    build/balanco --db "$folder" --user "$user" --password-file "$work/pw" --empresa 0 \
      --de "$de" --ate "$hoje" --base "$hoje" --almoxarifados "$almox" --formato tsv -o "$work/out.$s.tsv" \
    2>"$work/log.$s"
  refs[$s]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log.$s")
  [ -n "${refs[$s]}" ] || { cat "$work/log.$s" >&2; exit 1; }
done

printf '\nthe chain (all companies, every warehouse): instructions, per unit of scale, and the growth per unit\n'
printf '  %8s %16s %16s %10s\n' scale instructions "per unit" growth
prev=""
for s in "${scales[@]}"; do
  awk -v s="$s" -v n="${refs[$s]}" -v p="$prev" 'BEGIN {
    g = "";
    if (p != "") { split(p, a, ":"); g = sprintf("%10.3f", (n / s) / (a[2] / a[1])); }
    printf "  %8s %16.0f %16.0f %s\n", s, n, n / s, g }'
  prev="$s:${refs[$s]}"
done
