#!/usr/bin/env bash
# Builds Scribolt if needed, then runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-packages.sh"
build="$root/build"
[[ -f "$build/build.ninja" ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" --target scribolt >&2
exec "$build/app/scribolt" "$@"
