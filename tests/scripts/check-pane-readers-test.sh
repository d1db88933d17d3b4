#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/check-pane-readers.sh on a copy of the window's and the memo's sources: it must
# pass on them as they are, fail naming each raw read planted in a caller, and let the readers'
# own files read raw.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
checker=$here/scripts/check-pane-readers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/app"
cp -r "$here/app/window" "$scratch/app/"
cp -r "$here/ColMemo" "$scratch/"

fails=0
# Checks the scratch tree after `plant` (a line appended to FILE) and expects STATUS, and when
# it fails the planted line named under WHAT.
expect() {
    local name=$1 file=$2 plant=$3 status=$4 what=$5 got=0
    cp "$scratch/$file" "$scratch/kept"
    printf '%s\n' "$plant" >>"$scratch/$file"
    "$checker" "$scratch" 2>"$scratch/report" || got=$?
    if [[ "$got" != "$status" ]]; then
        printf '%s: status %s, expected %s\n' "$name" "$got" "$status" >&2
        cat "$scratch/report" >&2
        fails=1
    elif [[ "$status" != 0 ]] && ! grep -qF "Raw read of a pane: $what" "$scratch/report"; then
        printf '%s: the report does not name "%s"\n' "$name" "$what" >&2
        cat "$scratch/report" >&2
        fails=1
    elif [[ "$status" != 0 ]] && ! grep -qF "    $file:" "$scratch/report"; then
        printf '%s: the report does not name %s\n' "$name" "$file" >&2
        fails=1
    fi
    mv "$scratch/kept" "$scratch/$file"
}

expect "the tree as it is" app/window/MainWindowResults.cpp '' 0 ''
expect "a comment" app/window/MainWindowResults.cpp '// pane.toPlainText() would see soft breaks' 0 ''
while IFS='|' read -r name file plant what; do
    expect "$name" "$file" "$plant" 1 "$what"
done <<'EOF'
a pane's plain text|app/window/MainWindowResults.cpp|const QString all = pagePane_->toPlainText();|toPlainText, toRawText or selectedText
a document's raw text|app/window/RecoveryCopy.cpp|const QString all = page_.document()->toRawText();|toPlainText, toRawText or selectedText
a cursor's selection|app/window/FindReplace.cpp|const QString picked = pane_.textCursor().selectedText();|toPlainText, toRawText or selectedText
a fragment's plain text|ColMemo/ColMemo.cpp|QString copied = QTextDocumentFragment(textCursor()).toPlainText();|toPlainText, toRawText or selectedText
a pane's find|app/window/FindReplace.cpp|pane_.find(dialog_->FindText());|find in a pane or document
a document's find|app/window/MainWindowCommands.cpp|const QTextCursor hit = pagePane_->document()->find(what);|find in a pane or document
a block's text|app/window/PaneFill.cpp|const QString line = pane.document()->firstBlock().text();|the text of a block
a block held in a variable|app/window/DocumentTextCopy.cpp|out += last.text();|the text of a block, fragment or layout
a block in the memo|ColMemo/QtKeyCanvas.cpp|const QString row = block.text();|the text of a block
EOF
expect "the soft-break readers" ColMemo/SoftBreaks.cpp 'QString raw = document.toRawText();' 0 ''
expect "the kept-code readers" app/window/KeptText.cpp 'out += block.text();' 0 ''
exit $fails
