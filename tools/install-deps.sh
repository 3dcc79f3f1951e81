#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs every Debian package that building, testing and benchmarking Velto needs.
# Idempotent: does nothing when all of them are present.
set -e
PACKAGES="build-essential cmake pkg-config git python3
libglib2.0-dev libharfbuzz-dev libicu-dev libfontconfig-dev libfreetype-dev
libcairo2-dev libx11-dev libxft-dev libjson-glib-dev zlib1g-dev
libhyphen-dev hyphen-en-us hyphen-de hyphen-fr hyphen-es hyphen-nl hyphen-ru
libgtest-dev libgmock-dev googletest libbenchmark-dev unicode-data
clang libclang-rt-14-dev
xvfb xdotool x11-utils x11-apps imagemagick ghostscript poppler-utils
fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji fonts-wqy-microhei fonts-inter-variable
x11-common
libharfbuzz-bin hyperfine valgrind
gobject-introspection libgirepository1.0-dev gir1.2-freedesktop python3-gi python3-gi-cairo python3-cairo python3-venv
man-db groff-base
python3-distributed
debhelper dpkg-dev fakeroot lintian gi-docgen"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
