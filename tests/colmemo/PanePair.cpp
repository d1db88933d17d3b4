// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/colmemo/PanePair.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <algorithm>

#include "ColMemo/LongLineLayouts.h"
#include "ColMemo/SoftBreaks.h"

namespace colmemo::memotest {
namespace {

// The options the window gives its page pane.
void SetUpAsPagePane(QPlainTextEdit& pane) {
    // The page pane and the plain editor both go through here: with the same font, size and a
    // scroll bar that is there from the start, their text wraps in the same width.
    pane.setFont(QFont("Verdana", 10));
    pane.setTabChangesFocus(true);
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane.resize(480, 380);
    pane.show();
}

// The pane's position of a text offset; where a soft break lies there, the one after it when
// `after`.
int PositionOf(const QPlainTextEdit& pane, int offset, bool after) {
    const QTextDocument& document = *pane.document();
    int position = PositionOfTextOffset(document, offset);
    const QTextBlock next = document.findBlock(position + 1);
    // A soft break gives one text offset two document positions, the end of one block and the
    // start of the next. Past the last block findBlock gives an invalid block whose position is 0,
    // which cannot equal position + 1, so ContinuesLine is not asked about it.
    if (after && next.position() == position + 1 && ContinuesLine(next)) {
        ++position;
    }
    return position;
}

// The anchor goes first, since a plain setPosition moves both ends. Equal arguments leave a bare
// caret, which is how a Place step uses it.
void Select(QPlainTextEdit& pane, int anchor, int position) {
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
}

// Types `text` a character (a code point) a key at a time, as a keyboard or an input method
// gives it.
void Type(QPlainTextEdit& pane, const QString& text) {
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair goes out as one key of two code units: an "a" followed by a pair is
        // sent with lengths 1 and 2. A high surrogate that ends the text goes alone.
        const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(&pane, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(&pane, &release);
        at += length;
    }
}

void PutOnClipboard(const QString& text) {
    // A null text stands for a clipboard with nothing on it, so it clears the clipboard instead of
    // setting an empty text.
    if (text.isNull()) {
        QApplication::clipboard()->clear();
    } else {
        QApplication::clipboard()->setText(text);
    }
}

QString OnClipboard() {
    const QString text = QApplication::clipboard()->text();
    // Empty becomes null here, so that handing the result back to PutOnClipboard clears the
    // clipboard.
    return text.isEmpty() ? QString() : text;
}

std::string Shown(const QString& text) {
    return text.toStdString();
}

// Where two texts first differ, with a little of each around it.
std::string TextDifference(const QString& ours, const QString& plain) {
    qsizetype at = 0;
    // If one text is the start of the other, this stops at the length of the shorter one.
    while (at < ours.size() && at < plain.size() && ours[at] == plain[at]) {
        ++at;
    }
    // Up to 8 equal characters lead the excerpt: for a difference at 10 it starts at 2, for one at
    // 5 it starts at 0.
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    return "text differs at " + std::to_string(at) + ": page pane \"" + Shown(ours.mid(from, 24)) +
           "\", plain \"" + Shown(plain.mid(from, 24)) + "\" (lengths " +
           std::to_string(ours.size()) + ", " + std::to_string(plain.size()) + ")";
}

std::string BoundsBroken(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, so 1 is taken off; an empty block has length 1.
        // The first block that breaks a rule ends the search.
        if (block.length() - 1 > kSoftBlockLimit) {
            return "a block of " + std::to_string(block.length() - 1) + " characters";
        }
        if (block.length() == 1 && ContinuesLine(block)) {
            return "an empty block after a soft break";
        }
    }
    return {};
}

}  // namespace

PanePair::PanePair(const QString& page) {
    SetUpAsPagePane(memo_);
    memo_.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    KeepLongLayouts(memo_);
    SetUpAsPagePane(plain_);
    QTextDocument& document = *memo_.document();
    // The fill must not be something Undo can take back, as setPlainText leaves the plain editor
    // without history too. The blocks are watched only once the text is in.
    document.setUndoRedoEnabled(false);
    AppendText(document, page);
    document.setUndoRedoEnabled(true);
    document.setModified(false);
    KeepBlocksBounded(document);
    plain_.setPlainText(page);
    // Inserting text can carry the pane's caret along, while setPlainText leaves the plain one at
    // the start; both have to begin at 0.
    memo_.setTextCursor(QTextCursor(&document));
}

int PanePair::TextLength() const {
    // The plain editor has no soft breaks, so its count is that of the text, less the separator
    // that ends the document.
    return plain_.document()->characterCount() - 1;
}

std::vector<int> PanePair::SoftBreakOffsets() const {
    std::vector<int> offsets;
    int breaks = 0;
    for (QTextBlock block = memo_.document()->begin(); block.isValid(); block = block.next()) {
        if (ContinuesLine(block)) {
            // The break sits just before the block, and each earlier soft break takes a position
            // the text does not have. With soft blocks of 100 characters, the second starts at 101
            // and gives 100, the third at 202 and gives 202 - 1 - 1 = 200.
            offsets.push_back(block.position() - 1 - breaks++);
        }
    }
    return offsets;
}

void PanePair::Perform(QPlainTextEdit& pane, const Step& step) {
    // The length comes from the plain editor for both panes, so an offset past the end is cut to
    // the same place in each.
    const int length = TextLength();
    switch (step.kind) {
        case Step::Key:
            QTest::keyClick(&pane, step.key, step.modifiers);
            break;
        case Step::Type:
            Type(pane, step.text);
            break;
        case Step::Place: {
            const int at = PositionOf(pane, std::min(step.offset, length), step.after);
            Select(pane, at, at);
            break;
        }
        case Step::Select:
            Select(pane, PositionOf(pane, std::min(step.anchor, length), step.anchorAfter),
                   PositionOf(pane, std::min(step.offset, length), step.after));
            break;
        case Step::Clip:
            break;
    }
    // Work the step has queued must run before the panes are compared.
    QCoreApplication::processEvents();
}

// The rows of the two panes differ where a soft break ends one: a key that moves by rows is
// taken in the page pane, and the plain editor's caret and selection are set to match.
void PanePair::TakeRowMove(const Step& step) {
    Perform(memo_, step);
    const QTextCursor cursor = memo_.textCursor();
    // The offsets leave soft breaks out, so they serve as positions in the plain editor as they
    // are.
    Select(plain_, TextOffsetOf(*memo_.document(), cursor.anchor()),
           TextOffsetOf(*memo_.document(), cursor.position()));
}

std::string PanePair::Apply(const Step& step) {
    if (step.kind == Step::Clip) {
        // The text only waits here; the next step that does not move by rows puts it on the real
        // clipboard, once for each pane.
        clipboard_ = step.text;
        return {};
    }
    if (MovesByRows(step)) {
        TakeRowMove(step);
        return Differences();
    }
    PutOnClipboard(clipboard_);
    Perform(memo_, step);
    const QString ours = OnClipboard();
    // The page pane may have copied or cut; the plain editor must start from the same clipboard,
    // not from that result.
    PutOnClipboard(clipboard_);
    Perform(plain_, step);
    // The plain editor's result is the reference: it is compared with the page pane's and carried
    // into the next step.
    clipboard_ = OnClipboard();
    std::string differences = Differences();
    if (ours != clipboard_) {
        differences +=
            "clipboard: page pane \"" + Shown(ours) + "\", plain \"" + Shown(clipboard_) + "\"; ";
    }
    return differences;
}

std::string PanePair::Differences() const {
    const QTextDocument& document = *memo_.document();
    const QTextDocument& plain = *plain_.document();
    std::string out;
    const QString ours = TextWithoutSoftBreaks(document);
    // The raw text keeps no-break spaces, which toPlainText would turn into ordinary ones and so
    // hide a difference.
    const QString theirs = plain.toRawText();
    if (ours != theirs) {
        out += TextDifference(ours, theirs) + "; ";
    }
    const QTextCursor cursor = memo_.textCursor();
    // Compared as text offsets, a caret on either side of a soft break counts as the same place.
    const int anchor = TextOffsetOf(document, cursor.anchor());
    const int position = TextOffsetOf(document, cursor.position());
    if (anchor != plain_.textCursor().anchor() || position != plain_.textCursor().position()) {
        out += "selection: page pane " + std::to_string(anchor) + " to " +
               std::to_string(position) + ", plain " +
               std::to_string(plain_.textCursor().anchor()) + " to " +
               std::to_string(plain_.textCursor().position()) + "; ";
    }
    if (document.isModified() != plain.isModified()) {
        out += "modified mark differs; ";
    }
    if (document.isUndoAvailable() != plain.isUndoAvailable() ||
        document.isRedoAvailable() != plain.isRedoAvailable()) {
        out += "Undo or Redo availability differs; ";
    }
    const std::string bounds = BoundsBroken(document);
    return bounds.empty() ? out : out + bounds + "; ";
}

ScriptRun RunSteps(const QString& page, const std::vector<Step>& steps) {
    // A fresh pair for each run, so that Reduced can try scripts without one run affecting the
    // next.
    PanePair panes(page);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string what = panes.Apply(steps[i]);
        if (!what.empty()) {
            return {int(i), std::move(what)};
        }
    }
    return {};
}

std::vector<Step> Reduced(const QString& page, std::vector<Step> steps) {
    const ScriptRun first = RunSteps(page, steps);
    if (first.divergedAt < 0) {
        return steps;
    }
    // The steps after the first divergence have no part in it.
    steps.resize(std::size_t(first.divergedAt) + 1);
    // Leaving out one step can make another needless, so passes repeat until one of them removes
    // nothing.
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = steps.size(); i-- > 0;) {
            // With 10 steps, if leaving out step 9 makes the run diverge at 3, four steps remain
            // and the indices 8 to 4 are passed over.
            if (i >= steps.size()) {
                continue;  // a shorter script already ended before it
            }
            std::vector<Step> fewer = steps;
            fewer.erase(fewer.begin() + std::ptrdiff_t(i));
            const ScriptRun run = RunSteps(page, fewer);
            // Any divergence is accepted, even one that differs from the first in kind or place.
            if (run.divergedAt >= 0) {
                fewer.resize(std::size_t(run.divergedAt) + 1);
                steps = std::move(fewer);
                shorter = true;
            }
        }
    }
    return steps;
}

}  // namespace colmemo::memotest
