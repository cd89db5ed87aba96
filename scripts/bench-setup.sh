#!/usr/bin/env bash
# Installs what the benchmarks compare against and the product itself never needs: Debian's
# ImageMagick (/usr/bin/convert). Only when missing; non-interactive.
set -euo pipefail

if ! dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q '^install ok installed$'; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends imagemagick
fi
