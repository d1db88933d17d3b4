#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the project states its licence, GPL-3.0-or-later, where it must, and fails naming
# each file that does not: LICENSE holds the GNU GPL version 3 word for word, and every tracked
# C++ source, CMake file and script carries the SPDX line as a comment on its first line (the
# second, after a shebang). Without git (an unpacked source tree) every file but the build
# folders' is looked at.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The licence as the FSF publishes it, and Debian in /usr/share/common-licenses/GPL-3.
gpl3_sha256=3972dc9744f6499f0f9b2dbf76696f2ae7ad8af9b23dde66d6af86c9dfb36986
spdx='^(//|#|/\*) SPDX-License-Identifier: GPL-3\.0-or-later( \*/)?[[:space:]]*$'

failed=0
if [[ ! -f LICENSE ]]; then
    echo "LICENSE is missing: it must hold the GNU General Public License version 3" >&2
    failed=1
elif [[ $(sha256sum <LICENSE) != "$gpl3_sha256  -" ]]; then
    echo "LICENSE is not the text of the GNU General Public License version 3" \
        "(/usr/share/common-licenses/GPL-3)" >&2
    failed=1
fi

# C++ sources, CMake files and scripts (by name, or by a shebang on FIRST, their first line).
needs_line() {
    case $1 in
    *.cpp | *.h | *.cmake | *.sh | CMakeLists.txt | */CMakeLists.txt | scripts/* | .ci/*) return 0 ;;
    esac
    [[ $2 == '#!'* ]]
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z)
else
    mapfile -d '' files < <(find . \( -path './build*' -o -path ./.git \) -prune -o -type f \
        -printf '%P\0')
fi

missing=()
for file in "${files[@]}"; do
    # A tracked file deleted in the working tree is not there to check.
    [[ -f $file ]] || continue
    first= second=
    { IFS= read -r first && IFS= read -r second; } <"$file" 2>/dev/null
    needs_line "$file" "$first" || continue
    [[ $first == '#!'* ]] && first=$second
    [[ $first =~ $spdx ]] || missing+=("$file")
done
if ((${#missing[@]})); then
    echo "Without 'SPDX-License-Identifier: GPL-3.0-or-later' in a comment on the first line" \
        "(the second after a shebang):" >&2
    printf '    %s\n' "${missing[@]}" >&2
    failed=1
fi

exit $failed
