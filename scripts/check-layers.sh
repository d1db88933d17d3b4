#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the include rules between the layers, and fails with each include that breaks one:
#   convert/ and ColMemo/core/ are plain C++: no Qt header, nothing from ColMemo's Qt side or app/;
#   app/cli/ runs without Qt: no Qt header, nothing from app/window/;
#   nothing outside app/ includes from app/ (tests and benchmarks of the window excepted);
#   no two parts (a header with its source file) include each other.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

failed=0
# Prints the includes in FOLDER's sources that match PATTERN, under the name of RULE.
forbid() {
    local rule=$1 pattern=$2
    shift 2
    local hits
    hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@")
    if [[ -n "$hits" ]]; then
        echo "Layer rule broken: $rule" >&2
        echo "$hits" | sed 's/^/    /' >&2
        failed=1
    fi
}

qt='Q[A-Za-z0-9_]*[>."]|Qt[A-Za-z0-9_]*/'
core=(convert ColMemo/core)
forbid "convert/ and ColMemo/core/ include no Qt header" "$qt" "${core[@]}"
forbid "convert/ and ColMemo/core/ include nothing from app/" 'app/' "${core[@]}"
forbid "ColMemo/core/ includes nothing from ColMemo's Qt side" 'ColMemo/[A-Za-z]+\.h' ColMemo/core
forbid "convert/ includes nothing from ColMemo/" 'ColMemo/' convert
forbid "app/cli/ includes no Qt header" "$qt" app/cli
forbid "app/cli/ includes nothing from app/window/" 'app/window/' app/cli
forbid "ColMemo/ includes nothing from app/" 'app/' ColMemo
outside_app=(convert ColMemo fuzz tests/convert tests/colmemo_core tests/colmemo tests/support)
forbid "nothing outside app/ (and its tests) includes from app/" 'app/' "${outside_app[@]}"

# No two parts include each other: a part is a header with its source file (Name.h, Name.cpp), and
# its includes are those of either file.
mutual=$(grep -rnoE --include='*.h' --include='*.cpp' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+\.h"' \
    convert ColMemo app tests bench fuzz |
    sed -E 's/^([^:]+)\.(h|cpp):[0-9]+:.*"([^"]+)\.h"$/\1 \3/' |
    awk '$1 != $2 { edge[$1 " " $2] = 1 }
         END { for (e in edge) { split(e, p, " ");
                   if ((p[2] " " p[1]) in edge && p[1] < p[2]) print "    " p[1] " <-> " p[2] } }')
if [[ -n "$mutual" ]]; then
    echo "Layer rule broken: no two parts include each other" >&2
    echo "$mutual" >&2
    failed=1
fi

exit $failed
