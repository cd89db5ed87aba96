#!/usr/bin/env bash
# Configures and builds one preset (dev, asan or release). With CI=true warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
extra=()
if [ "${CI:-}" = "true" ]; then
    extra+=(-DTESSARY_WERROR=ON)
fi
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
