#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the program reads its panes only through the readers that leave soft breaks out and
# show kept codes as the pane shows them (colmemo::LongLineEdit, ColMemo/SoftBreaks.h,
# app/window/KeptText.h), and fails with each raw read it finds in the window's and the memo's
# sources outside the files that implement those readers:
#   toPlainText, toRawText, selectedText (of a pane, a document, a cursor or a fragment);
#   find (QPlainTextEdit::find, QTextDocument::find: they search the text with its soft breaks);
#   text() of a block, a fragment or a layout, in a file that works on a document's blocks.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The files that implement the readers, and the two views that show a pane's rows as they are
# (a soft break ends a row there, as it ends one on screen).
allowed=(
    ColMemo/SoftBreaks.cpp     # text, selection and offsets without soft breaks
    ColMemo/LongLineEdit.cpp   # the pane: its readers, keys and clipboard
    app/window/KeptText.cpp    # the text with a kept code for each mark
    ColMemo/QtEditView.cpp     # the colour memo paints the rows shown
    app/window/PagePrinter.cpp # printing prints the rows shown
)
sources=(app/window ColMemo)
allowedFiles=$(IFS='|' && echo "${allowed[*]}")

failed=0
# Prints the lines of the files outside the allow-list that match PATTERN and are not comments,
# under the name of what they read.
forbid() {
    local what=$1 pattern=$2
    shift 2
    local hits
    hits=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$@" |
        grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' |
        grep -vE "^($allowedFiles|ColMemo/core/[^:]*):")
    if [[ -n "$hits" ]]; then
        echo "Raw read of a pane: $what" >&2
        echo "$hits" | sed 's/^/    /' >&2
        failed=1
    fi
}

forbid "toPlainText, toRawText or selectedText" '\b(toPlainText|toRawText|selectedText)[[:space:]]*\(' \
    "${sources[@]}"
forbid "find in a pane or document" '(\.|->)find[[:space:]]*\(' "${sources[@]}"
forbid "the text of a block" '[Bb]lock[A-Za-z0-9_]*(\([^()]*\))?[[:space:]]*(\.|->)text[[:space:]]*\(' \
    "${sources[@]}"
# Where a file works on a document's pieces, any text() is a block's, fragment's or layout's.
mapfile -t documentFiles < <(grep -rlE --include='*.h' --include='*.cpp' \
    '\bQText(Block|Fragment|Layout|Cursor|Document)\b' "${sources[@]}")
if ((${#documentFiles[@]} > 0)); then
    forbid "the text of a block, fragment or layout" '(\.|->)text[[:space:]]*\([[:space:]]*\)' \
        "${documentFiles[@]}"
fi

exit $failed
