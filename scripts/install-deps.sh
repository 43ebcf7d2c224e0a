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
    locales
)

# The tests run the DDC library under locales that write a decimal comma.
test_locales=(de_DE.UTF-8 fr_FR.UTF-8)

# `locale -a` spells the codeset "utf8". grep reads to the end: with -q it could stop early and,
# under pipefail, the list's writer cut off would count as a missing locale.
locale_present() {
    locale -a 2>/dev/null | grep -ix "${1%%.*}.utf8" >/dev/null
}

generate_locales() {
    local wanted=()
    for l in "${test_locales[@]}"; do
        locale_present "$l" || wanted+=("$l")
    done
    if [ ${#wanted[@]} -eq 0 ]; then
        echo "install-deps: locales ${test_locales[*]} present"
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: missing locales (${wanted[*]}); run this script as root" >&2
        return 1
    fi
    # Listed in /etc/locale.gen, so that a later locale-gen (an upgrade of locales) keeps them.
    touch /etc/locale.gen
    for l in "${wanted[@]}"; do
        if grep -qx "#* *$l UTF-8" /etc/locale.gen; then
            sed -i "s/^#* *$l UTF-8\$/$l UTF-8/" /etc/locale.gen
        else
            echo "$l UTF-8" >>/etc/locale.gen
        fi
    done
    locale-gen
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    generate_locales
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locales
