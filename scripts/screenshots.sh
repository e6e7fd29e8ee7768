#!/usr/bin/env bash
# screenshots.sh [OUTDIR] [host arguments...]: shows the demo as a user sees
# it, under pt_BR.UTF-8, on a virtual screen with a window manager, and takes
# pictures of the balance sheet window, its preview and the print dialog
# (default OUTDIR: build/screenshots). Needs a built tree (scripts/build.sh
# build) and the demo database (scripts/demo.sh makes it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshots}
shift || true
mkdir -p "$out"
db=$root/build/demo-db
if [ ! -f "$db/korva.db" ]; then
  "$root/build/korva-server" init "$db" >/dev/null
fi

# A display number nobody else uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

export LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8
unset QT_QPA_PLATFORM
"$root/build/korva-host" --db "$db" "$@" &
host=$!
pids+=($host)

# Waits for a window whose title matches, and raises it.
wait_for() {
  local id=""
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "screenshots: no window \"$1\"" >&2; return 1; }
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  sleep 1
  echo "$id"
}
shot() { import -window root "$out/$1.png"; echo "$out/$1.png"; }

win=$(wait_for "Balanço Patrimonial")
# The warehouses of company 1 in the demo.
xdotool mousemove --window "$win" 150 180 click 1
xdotool type --delay 50 "1"
xdotool key Return
xdotool type --delay 50 "4"
shot janela

xdotool key alt+v
wait_for "Visualização" >/dev/null
shot visualizacao
xdotool key ctrl+p
wait_for "Imprimir|Print" >/dev/null
shot impressao
xdotool key Escape
sleep 1
xdotool key Escape
sleep 1
win=$(wait_for "Balanço Patrimonial")
# The warehouse search, from the button beside the list.
xdotool mousemove --window "$win" 212 168 click 1
sleep 2
shot pesquisa
xdotool key Escape
sleep 1
win=$(wait_for "Balanço Patrimonial")
xdotool key alt+s
wait "$host" || true
