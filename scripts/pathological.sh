#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the pathological-input table: each row's work at size N and 4N, failing on a cost that
# grows faster than about linearly. Builds the table in build/ first (./test.sh configures it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$root/build" --target PathologicalTable
"$root/build/bench/PathologicalTable" "$@"
