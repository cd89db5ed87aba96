#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark program; extra arguments go to each program
# (for example --benchmark_format=json).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/bench-setup.sh
scripts/build.sh release
for program in build/release/bench/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" "$@"
done
