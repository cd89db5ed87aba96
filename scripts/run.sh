#!/usr/bin/env bash
# Installs what is missing, builds Kelvra and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
if [ -x build/release/src/kelvra ]; then
    exec build/release/src/kelvra "$@"
fi
echo "Kelvra's core is built; the main window comes in a later version."
