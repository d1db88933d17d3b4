#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for the given number of seconds (default 60).
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-packages.sh" clang libclang-rt-14-dev
build="$root/build-fuzz"
cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$build"
for target in "$build"/fuzz/*Fuzz; do
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds="$root/fuzz/seeds/$name"
    [[ -d "$seeds" ]] || seeds=
    echo "Fuzzing $name for ${seconds}s" >&2
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 12
done
