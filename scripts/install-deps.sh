#!/usr/bin/env bash
# Installs the Debian 12 packages Kelvra needs to build, test and run; only the missing ones.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    dpkg-dev file desktop-file-utils appstream lintian
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libgl-dev
    qt6-tools-dev qt6-l10n-tools
    libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libtiff-dev libheif-dev
    libexiv2-dev liblcms2-dev libpoppler-qt6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-inter fonts-comfortaa fonts-noto-core fonts-jetbrains-mono
    fonts-league-spartan fonts-texgyre fonts-dejavu-core
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run under a German locale as well as with LANG unset.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$' || ! locale -a 2>/dev/null | grep -qi '^en_US\.utf8$'; then
    for l in "de_DE.UTF-8 UTF-8" "en_US.UTF-8 UTF-8"; do
        grep -qxF "$l" /etc/locale.gen 2>/dev/null || echo "$l" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
