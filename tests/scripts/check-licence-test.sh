#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/check-licence.sh on a scratch repository holding each kind of fault beside files
# that are right: it must fail naming exactly the faulty files, and pass once they are put right.
set -euo pipefail
checker=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-licence.sh
licence=/usr/share/common-licenses/GPL-3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
git init -q .

spdx='SPDX-License-Identifier: GPL-3.0-or-later'
mkdir -p src sub scripts .ci
cp "$licence" LICENSE
printf '// %s\n#pragma once\n' "$spdx" >src/right.h
printf '/* %s */\nint x;\n' "$spdx" >src/block-comment.cpp
printf '#!/bin/sh\n# %s\necho\n' "$spdx" >scripts/right
printf '# %s\nproject(x)\n' "$spdx" >CMakeLists.txt
printf 'plain text names no licence\n' >notes.txt
printf '#pragma once\n// %s\n' "$spdx" >src/late.h
printf 'int main() {}\n' >src/bare.cpp
printf '#!/bin/sh\necho\n' >scripts/bare
printf 'set -e\n' >.ci/run
printf 'project(x)\n' >sub/CMakeLists.txt
printf '# SPDX-License-Identifier: MIT\n' >other-licence.cmake
printf '#!/usr/bin/python3\nprint()\n' >tool
git add .
printf 'echo\n' >untracked.sh

# Prints the checker's status and the files it names, one a line, sorted.
check() {
    local status=0
    "$checker" "$scratch" 2>"$scratch/report" || status=$?
    echo "status $status"
    sed -n 's/^    //p' "$scratch/report" | sort
    grep -o '^LICENSE is [a-z]*' "$scratch/report" || true
}

faulty='.ci/run other-licence.cmake scripts/bare src/bare.cpp src/late.h sub/CMakeLists.txt tool'
expected="status 1
$(tr ' ' '\n' <<<"$faulty")"
fails=0
expect() {
    local what=$1 wanted=$2 got
    got=$(check)
    if [[ "$got" != "$wanted" ]]; then
        printf '%s\n  expected:\n%s\n  got:\n%s\n' "$what" "$wanted" "$got" >&2
        fails=1
    fi
}

expect "the faulty files are named" "$expected"
sed -i 's/any later version/a later version/' LICENSE
expect "a changed LICENSE is named" "$expected
LICENSE is not"
rm LICENSE
expect "a missing LICENSE is named" "$expected
LICENSE is missing"

cp "$licence" LICENSE
for file in $faulty; do
    first=$(head -n 1 "$file")
    if [[ $first == '#!'* ]]; then
        printf '%s\n# %s\n' "$first" "$spdx" >"$file"
    else
        printf '# %s\n' "$spdx" >"$file"
    fi
done
expect "a tree put right passes" "status 0"
exit $fails
