#!/usr/bin/env bash
# Builds Kelvra's Debian package, build/package/kelvra_<version>_<architecture>.deb: an optimised
# build of the application alone, with Debian's hardening flags, stripped. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
# Debian's compiler and linker flags with all hardening (fortified functions, stack protector,
# read-only relocations bound at start); CMake reads no CPPFLAGS, so they join the compile flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
# Fresh, so that the flags of this run are the ones the cache holds.
cmake --preset package --fresh >/dev/null
cmake --build --preset package -j "${JOBS:-$(nproc)}" >&2
rm -f build/package/kelvra_*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls "$PWD"/build/package/kelvra_*.deb
