#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test. SCRIBOLT_PRESET picks the configure and test presets of
# CMakePresets.json (dev by default; CI uses ci, which makes warnings errors); the test preset
# holds the tests' environment.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-packages.sh" ccache chromium poppler-utils xvfb xauth git \
    qt6-translations-l10n locales man-db bash-completion desktop-file-utils appstream strace
# The window's tests under a German desktop need its locale.
locale -a | grep -qx 'de_DE.utf8' || localedef -i de_DE -f UTF-8 de_DE.UTF-8
build="$root/build"
cmake --preset "${SCRIBOLT_PRESET:-dev}" -S "$root" >/dev/null
cmake --build "$build"
cd "$root"
ctest --preset "${SCRIBOLT_PRESET:-dev}" "$@"
