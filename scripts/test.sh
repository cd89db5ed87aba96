#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs every test: the normal build
# with LANG unset and again under a German locale and another time zone, then the sanitizer build,
# then a short run of the loader's fuzz targets, then the Debian package, checked as installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/check-format.sh

jobs=$(nproc)
run_tests() {
    local dir=$1
    shift
    env "$@" ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

scripts/build.sh dev
run_tests build/dev -u LANG -u LC_ALL -u LANGUAGE TZ=UTC
run_tests build/dev LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 TZ=Europe/Berlin

scripts/build.sh asan
run_tests build/asan -u LANG -u LC_ALL -u LANGUAGE TZ=UTC \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The loader's fuzz targets, each for a short, bounded time (clang build).
scripts/fuzz.sh
scripts/check-package.sh
echo "All tests passed."
