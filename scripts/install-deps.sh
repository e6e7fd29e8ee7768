#!/usr/bin/env bash
# Installs the Debian packages the project needs and the pt_BR.UTF-8 locale its
# users run (the tests that draw, print or format run under it). Idempotent,
# and quiet when everything is already there.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config dpkg-dev file clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev libssl-dev libxlsxwriter-dev libgtest-dev
  postgresql libpq-dev util-linux
  fonts-liberation2 fontconfig locales
  poppler-utils python3-openpyxl xvfb xauth openbox xdotool imagemagick
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# locale -a lists the name as pt_BR.utf8.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  echo "Generating the pt_BR.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q '^# *pt_BR.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO localedef -i pt_BR -c -f UTF-8 -A /usr/share/locale/locale.alias pt_BR.UTF-8
fi
