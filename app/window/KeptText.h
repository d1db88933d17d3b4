// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page's line ends other than its own, and the characters and bytes a pane's document cannot
// hold as themselves, come in as kept codes of pane text (convert/TextFormat.h). The document
// holds a kept line end as a block separator and any other kept code as the character the pane
// shows for it (a byte's Windows-1252 character, else U+FFFD), each marked by an object type in
// its character format, as a soft break is (ColMemo/SoftBreaks.h): QTextCursor never hands an
// object type on to typed text or new lines. So the pane shows lines and characters, find and
// copy see what the pane shows, an edit keeps every mark it does not remove, and the document
// read as pane text (KeptTextOf) writes the page's own bytes back.

#include <QString>
#include <QStringView>
#include <unordered_map>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;

namespace scribolt {

// True when `text` holds a kept code.
bool HoldsKeptCodes(QStringView text);

// False for a document that never held a kept code: its text is the document's own.
bool MayHoldKeptCodes(const QTextDocument& document);

// Appends pane text at the end of `document` as colmemo::AppendText does, each kept code as a
// marked block separator or character.
void AppendPaneText(QTextDocument& document, QStringView text);

// Reads the blocks of a document as pane text, a kept code for each mark.
class KeptTextReader {
public:
    explicit KeptTextReader(const QTextDocument& document);

    // The text of `block`.
    void AppendBlock(QString& out, const QTextBlock& block);
    // What stands between `block` and the block before it: nothing for a soft break, a kept line
    // end, or "\n".
    void AppendBreakBefore(QString& out, const QTextBlock& block);

private:
    char16_t CodeOf(int formatIndex, const QTextCharFormat& format);

    bool marked_;
    bool softBreaks_;
    std::unordered_map<int, char16_t> codes_;  // of the character formats seen; 0: no mark
};

// The document's whole text as pane text: without soft breaks, "\n" between lines, a kept code
// for each mark.
QString KeptTextOf(const QTextDocument& document);

// Pane text as the pane shows it: a kept line end becomes "\n", any other kept code the
// character shown for it. In place.
void ShowKeptCodes(QString& text);

}  // namespace scribolt
