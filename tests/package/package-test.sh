#!/usr/bin/env bash
# package-test.sh BUILD_DIR CPACK VERSION: builds the Debian package from the build's
# binaries, unpacks it into a temporary root and runs the programs there as
# installed: no LD_LIBRARY_PATH, nothing of the build tree on their paths.
# Then installs and removes it in a private dpkg database, which must leave
# no file behind.
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=$2
project_version=$3
work=$(mktemp -d /tmp/korva-package.XXXXXXXX)
trap 'rm -rf -- "$work"' EXIT
unset LD_LIBRARY_PATH
fail() { echo "FALHA: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "esperado um pacote, há: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "$project_version" ] || fail "versão do pacote $version, do projeto $project_version"
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "korva-balanco_${version}_${arch}.deb" ] || fail "nome do pacote: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = korva-balanco ] || fail "nome no controle"

# The dependencies come from what the files link (and the report font); the
# suite's own libraries are inside the package.
depends=$(dpkg-deb -f "$deb" Depends)
names=$'\n'$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for want in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 libpq5 \
            libssl libxlsxwriter fonts-liberation2; do
  # A prefix: the names of some libraries' packages carry their ABI (libssl3, libxlsxwriter4).
  [[ $names == *$'\n'"$want"* ]] || fail "Depends sem $want: $depends"
done
if grep -q korva <<<"$depends"; then fail "Depends cita as bibliotecas do próprio pacote: $depends"; fi

root=$work/root
dpkg -x "$deb" "$root"
moduledir=$(dirname "$(find "$root" -name libbalanco_financeiro.so)")
for f in usr/bin/korva-host usr/bin/balanco usr/bin/korva-server \
         usr/share/doc/korva-balanco/README.md usr/share/doc/korva-balanco/README.server.md \
         usr/share/doc/korva-balanco/POSTGRESQL.md; do
  [ -f "$root/$f" ] || fail "falta $f no pacote"
done
for lib in libbalanco_financeiro.so libkorva_server.so libkorva_pg.so; do
  [ -f "$moduledir/$lib" ] || fail "falta $lib em ${moduledir#"$root"}"
done
# Nothing of the tests, benchmarks or static libraries.
extra=$(find "$root" -name 'test_*' -o -name 'bench_*' -o -name '*.a')
[ -z "$extra" ] || fail "arquivos de teste no pacote: $extra"

# Every ELF file finds every library it needs, the suite's own inside the root.
elves=0
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  elves=$((elves + 1))
  out=$(ldd "$f")
  if grep -q "not found" <<<"$out"; then fail "${f#"$root"}: $out"; fi
  while read -r name _ path _; do
    case "$name" in libkorva*|libbalanco*)
      path=$(realpath "$path")
      case "$path" in "$moduledir"/*) ;; *) fail "${f#"$root"} acha $name em $path" ;; esac ;;
    esac
  done <<<"$out"
done < <(find "$root" -type f -print0)
[ "$elves" -eq 6 ] || fail "esperados 6 arquivos ELF, há $elves"

# The installed programs, as a user runs them.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen KORVA_PBKDF2_ITERATIONS=20000
unset DISPLAY WAYLAND_DISPLAY KORVA_SETTINGS XDG_DATA_HOME
mkdir -p "$HOME" "$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work/run"
"$root/usr/bin/korva-server" init "$work/db" --scale 1 >"$work/init.log" || { cat "$work/init.log" >&2; fail "korva-server init"; }
[ -f "$work/db/korva.db" ] || fail "init não criou o banco"

year=$(date +%Y)
args=(--db "$work/db" --de "01/01/$year" --ate "31/12/$year" --base "31/12/$year" --almoxarifados 1,2)
"$root/usr/bin/balanco" "${args[@]}" >"$work/balanco.tsv" || fail "balanco tsv"
grep -q "CONTAS A RECEBER" "$work/balanco.tsv" || { cat "$work/balanco.tsv" >&2; fail "o TSV não tem o ativo"; }
"$root/usr/bin/balanco" "${args[@]}" --formato pdf -o "$work/balanco.pdf" || fail "balanco pdf"
grep -q "Balanço Patrimonial" <<<"$(pdftotext -layout "$work/balanco.pdf" -)" || fail "o PDF não tem o título"

# Without a screen the host loads the module from the installed module folder
# and writes the balance sheet to the current folder (its own is the system's).
"$root/usr/bin/korva-host" --db "$work/db" >"$work/host.log" 2>&1 || { cat "$work/host.log" >&2; fail "korva-host"; }
pdf=$(sed -n 's/^Balanço patrimonial gravado em //p' "$work/host.log")
[ "$(dirname "$pdf")" = "$work/run" ] || { cat "$work/host.log" >&2; fail "o PDF do host não foi para a pasta atual"; }
grep -q "Balanço Patrimonial" <<<"$(pdftotext -layout "$pdf" -)" || fail "o PDF do host não tem o título"
# Without --db, the demo database goes to the user's data folder.
"$root/usr/bin/korva-host" >"$work/host.log" 2>&1 || { cat "$work/host.log" >&2; fail "korva-host sem --db"; }
[ -f "$HOME/.local/share/korva/demo-db/korva.db" ] || { cat "$work/host.log" >&2; fail "o banco de demonstração não foi para ~/.local/share/korva"; }
written=$(find "$root" -newer "$work/db/korva.db")
[ -z "$written" ] || fail "um programa escreveu na árvore instalada: $written"

# Installed and removed through dpkg (a private database, the dependencies
# are the real system's business): nothing stays behind.
if [ "$(id -u)" -eq 0 ]; then
  sys=$work/sys
  mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates" "$work/stub"
  touch "$sys/var/lib/dpkg/status" "$sys/var/lib/dpkg/available"
  # The maintainer scripts run outside the private root: their ldconfig is
  # this machine's business, not the test's.
  printf '#!/bin/sh\nexit 0\n' > "$work/stub/ldconfig"
  chmod +x "$work/stub/ldconfig"
  export PATH=$work/stub:$PATH
  dpkg --root="$sys" --log=/dev/null --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
  [ -x "$sys/usr/bin/korva-host" ] || fail "dpkg -i não instalou korva-host"
  dpkg --root="$sys" --log=/dev/null --force-script-chrootless -r korva-balanco >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
  left=$(find "$sys" -mindepth 1 -not -path "$sys/var/lib/dpkg*" -not -path "$sys/var" -not -path "$sys/var/lib")
  [ -z "$left" ] || fail "dpkg -r deixou: $left"
fi
echo "pacote $(basename "$deb"): ok"
