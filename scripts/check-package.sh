#!/usr/bin/env bash
# Builds the Debian package and checks it as installed: unpacked into a fresh folder, its binary
# answers --version without a display, its desktop entry and AppStream metadata validate, and
# lintian finds no error in it.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

app_id=org.kelvra.Kelvra
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/kelvra" --version)
expected="Kelvra $(dpkg-deb -f "$deb" Version)"
if [ "$version" != "$expected" ]; then
    echo "The installed kelvra answered '$version', not '$expected'." >&2
    exit 1
fi
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
test -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
test -f "$root/usr/share/doc/kelvra/copyright"
test -f "$root/usr/share/doc/kelvra/changelog.gz"
# Warnings are listed; only errors fail.
lintian --fail-on error "$deb"
echo "Package checked: $deb"
