#!/usr/bin/env bash
# Builds everything and runs every test. Set SCRIBOLT_WERROR=ON to make warnings errors.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-packages.sh" chromium poppler-utils xvfb xauth
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSCRIBOLT_WERROR="${SCRIBOLT_WERROR:-OFF}" >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 "$@"
