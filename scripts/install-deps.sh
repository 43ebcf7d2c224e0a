#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Idempotent and non-interactive; run as root on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qtbase5-dev qtbase5-private-dev qtbase5-dev-tools qttools5-dev-tools libqt5svg5-dev
    qtmultimedia5-dev libqt5multimedia5-plugins
    liblcms2-dev liblcms2-utils colord-data libtiff-dev
    qt5-image-formats-plugins
    libx11-dev libxrandr-dev x11-utils
    xvfb xauth dbus dbus-x11 trayer openbox tint2 icewm fluxbox
    x11-apps imagemagick xdotool
    fonts-liberation2
    python3
    clang
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
