#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Scribolt if needed, then runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-packages.sh"
build="$root/build"
[[ -f "$build/build.ninja" ]] || cmake --preset dev -S "$root" >&2
cmake --build "$build" --target scribolt >&2
exec "$build/app/scribolt" "$@"
