#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purpose.
# Usage: scripts/deps.sh build|test|screenshot
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6-dev qt6-qpa-plugins
  libgl-dev libxcb1-dev libsqlite3-dev libzstd-dev nlohmann-json3-dev libquazip1-qt6-dev
  fonts-dejavu-core)
case "${1:-build}" in
  test) packages+=(libgtest-dev libbenchmark-dev desktop-file-utils appstream poppler-utils
    xvfb xauth) ;;
  screenshot) packages+=(xvfb xauth x11-apps imagemagick) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
