// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/SoftBreaks.h"

#include <QMetaObject>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

namespace colmemo {
namespace {

// The mark of a soft break's character format. QTextCursor drops the object type from the format
// it hands on to typed text and new lines, so a line break typed next to a soft break is a real
// one.
constexpr int kSoftBreakObject = QTextFormat::UserObject + 0x5b;

// Set on a document once it holds a soft break: a document without one is read as it is.
constexpr char kHoldsSoftBreaks[] = "colmemo.softBreaks";

// Characters that QTextCursor::insertText turns into a block separator (CR LF is one).
bool IsBlockBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0xfdd0 || u == 0xfdd1;
}

void InsertSoftBreak(QTextCursor& cursor) {
    QTextCharFormat mark = cursor.charFormat();
    mark.setObjectType(kSoftBreakObject);
    cursor.insertBlock(cursor.blockFormat(), mark);
    cursor.document()->setProperty(kHoldsSoftBreaks, true);
}

// A code unit that starts a regional indicator, half of a flag.
bool IsRegionalIndicatorAt(QStringView text, qsizetype at) {
    return at + 1 < text.size() && text[at].unicode() == 0xd83c &&
           text[at + 1].unicode() >= 0xdde6 && text[at + 1].unicode() <= 0xddff;
}

// The furthest a hard cut moves on to the end of a character of many code points.
constexpr qsizetype kLongestCharacter = 64;

// Where to cut `text` so that the piece from `lowest` ends at `limit` or before it: after the last
// '>' or space in the second half of the stretch, else at `limit`, moved on to the end of the
// character there.
qsizetype CutPoint(QStringView text, qsizetype lowest, qsizetype limit) {
    const qsizetype nearest = std::max(lowest + 1, limit - kSoftBlockLength / 2);
    for (const QChar after : {QChar(u'>'), QChar(u' ')}) {
        for (qsizetype cut = limit; cut >= nearest; --cut) {
            if (text[cut - 1] == after && PartsNoCharacter(text, cut)) {
                return cut;
            }
        }
    }
    qsizetype cut = limit;
    while (cut < text.size() && cut < limit + kLongestCharacter && !PartsNoCharacter(text, cut)) {
        ++cut;
    }
    while (cut < text.size() && cut > 0 && text[cut].isLowSurrogate() &&
           text[cut - 1].isHighSurrogate()) {
        ++cut;
    }
    return cut;
}

// The positions of the soft breaks in [from, to), in order.
std::vector<int> SoftBreaksIn(const QTextDocument& document, int from, int to) {
    std::vector<int> breaks;
    if (!MayHoldSoftBreaks(document)) {
        return breaks;
    }
    for (QTextBlock block = document.findBlock(from).next();
         block.isValid() && block.position() - 1 < to; block = block.next()) {
        if (block.position() - 1 >= from && ContinuesLine(block)) {
            breaks.push_back(block.position() - 1);
        }
    }
    return breaks;
}

// `text`, which starts at position `from`, without the characters at `breaks`; taken out in
// place, as a page's text can be tens of megabytes.
QString WithoutBreaks(QString text, int from, const std::vector<int>& breaks) {
    if (breaks.empty()) {
        return text;
    }
    QChar* data = text.data();
    qsizetype kept = breaks.front() - from;
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        const qsizetype begin = breaks[i] - from + 1;
        const qsizetype end = i + 1 < breaks.size() ? breaks[i + 1] - from : text.size();
        std::copy(data + begin, data + end, data + kept);
        kept += end - begin;
    }
    text.truncate(kept);
    return text;
}

// The cuts that bring the text of a block down to kSoftBlockLength a piece, as offsets in it.
std::vector<qsizetype> CutsOf(QStringView text) {
    std::vector<qsizetype> cuts;
    qsizetype start = 0;
    while (text.size() - start > kSoftBlockLength) {
        const qsizetype cut = CutPoint(text, start, start + kSoftBlockLength);
        if (cut >= text.size()) {
            break;
        }
        cuts.push_back(cut);
        start = cut;
    }
    return cuts;
}

// One change that keeps the blocks bounded: a soft break to put in, or one to take out.
struct BlockFix {
    int position;
    bool insert;
};

std::vector<BlockFix> FixesOf(const QTextDocument& document, int from, int to) {
    std::vector<BlockFix> fixes;
    QTextBlock block = document.findBlock(from);
    if (block.previous().isValid()) {
        block = block.previous();
    }
    for (; block.isValid(); block = block.next()) {
        if (block.length() - 1 > kSoftBlockLimit) {
            for (const qsizetype cut : CutsOf(block.text())) {
                fixes.push_back({block.position() + int(cut), true});
            }
        } else if (block.length() == 1 && ContinuesLine(block)) {
            fixes.push_back({block.position() - 1, false});
        } else if (block.length() == 1 && ContinuesLine(block.next())) {
            fixes.push_back({block.position(), false});
        }
        if (block.position() > to) {
            break;
        }
    }
    return fixes;
}

void ApplyFixes(QTextCursor& cursor, const std::vector<BlockFix>& fixes) {
    // From the end, so that each position still holds.
    for (auto fix = fixes.rbegin(); fix != fixes.rend(); ++fix) {
        cursor.setPosition(fix->position);
        if (fix->insert) {
            InsertSoftBreak(cursor);
        } else {
            cursor.setPosition(fix->position + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
}

// Redo puts the caret where the last change of the step it redoes ends. A change of nothing,
// a character put in and taken out at `at`, ends the step where the edit itself ended.
void EndStepAt(QTextCursor& cursor, const QTextCursor& at) {
    cursor.setPosition(at.position());
    cursor.insertText(QStringLiteral(" "));
    cursor.deletePreviousChar();
}

// Bounds the blocks of [from, to]: joined to the undo step of the edit that changed them where
// there is one, outside the undo history where there is none (a filled or replaced text), and
// never changing the modified mark. The last edit changed [editStart, editEnd]. True when the
// change joined the edit's undo step; the two positions then moved with it.
bool BoundBlocks(QTextDocument& document, int from, int to, int& editStart, int& editEnd) {
    const std::vector<BlockFix> fixes = FixesOf(document, from, to);
    if (fixes.empty()) {
        return false;
    }
    QTextCursor cursor(&document);
    if (document.isUndoRedoEnabled() && document.availableUndoSteps() > 0) {
        cursor.joinPreviousEditBlock();
        // Placed inside the edit block: a cursor placed outside one lays out its line, which the
        // edit may have left megabytes long.
        QTextCursor start(&document), end(&document);
        start.setPosition(std::clamp(editStart, 0, document.characterCount() - 1));
        end.setPosition(std::clamp(editEnd, 0, document.characterCount() - 1));
        ApplyFixes(cursor, fixes);
        EndStepAt(cursor, end);
        cursor.endEditBlock();
        editStart = start.position();
        editEnd = end.position();
        return true;
    }
    const bool undo = document.isUndoRedoEnabled();
    const bool modified = document.isModified();
    document.setUndoRedoEnabled(false);
    cursor.beginEditBlock();
    ApplyFixes(cursor, fixes);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    document.setModified(modified);
    return false;
}

// Collects the stretch the edits of a document touched, and bounds its blocks once the edit
// that touched them has ended.
class BlockBounder final : public QObject {
public:
    static constexpr char kName[] = "colmemo.blockBounder";

    explicit BlockBounder(QTextDocument& document) : QObject(&document), document_(document) {
        setObjectName(kName);
        connect(&document, &QTextDocument::contentsChange, this, &BlockBounder::Changed);
    }

    // AppendText bounds what it puts in as it goes: the change it reports, from `position` on,
    // needs no walk over its blocks (a fill of millions of lines would walk them all again).
    void AppendsBounded(int position) {
        appendedFrom_ = appendedFrom_ < 0 ? position : std::min(appendedFrom_, position);
    }

    void BoundNow() {
        if (!pending_) {
            return;
        }
        pending_ = false;
        // Undo and Redo bring back states that were bounded when they were made.
        if (document_.availableRedoSteps() > 0) {
            return;
        }
        bounding_ = true;
        int start = editStart_, end = editEnd_;
        const bool joined = BoundBlocks(document_, from_,
                                        std::min(to_, document_.characterCount() - 1), start, end);
        bounding_ = false;
        recutFrom_ = joined && end > start ? start : -1;
        recutTo_ = end;
        recutRevision_ = document_.revision();
    }

    bool Pending() const {
        return pending_ && document_.availableRedoSteps() == 0 &&
               !FixesOf(document_, from_, std::min(to_, document_.characterCount() - 1)).empty();
    }

    bool RecutInsertionEndsAt(int position) const {
        if (recutRevision_ != document_.revision() || recutFrom_ < 0 || position > recutTo_) {
            return false;
        }
        const QTextBlock block = document_.findBlock(position);
        const int last =
            block.position() == position && ContinuesLine(block) ? position - 2 : position - 1;
        return recutFrom_ <= last && !IsBlockBreak(document_.characterAt(last));
    }

private:
    void Changed(int position, int /*removed*/, int added) {
        if (bounding_) {
            return;
        }
        // A change that begins before the appended text holds other edits: it is looked at.
        const bool appended = appendedFrom_ >= 0 && position >= appendedFrom_;
        appendedFrom_ = -1;
        if (appended) {
            return;
        }
        editStart_ = position;
        editEnd_ = position + added;
        if (!pending_) {
            from_ = position;
            to_ = position + added;
            pending_ = true;
            QMetaObject::invokeMethod(this, &BlockBounder::BoundNow, Qt::QueuedConnection);
            return;
        }
        // Taken generously: a stretch too long only costs a look at a few more blocks.
        from_ = std::min(from_, position);
        to_ = std::max(to_, position) + added;
    }

    QTextDocument& document_;
    bool pending_ = false;
    bool bounding_ = false;
    int from_ = 0;
    int to_ = 0;
    int editStart_ = 0;      // where the last edit's change began
    int editEnd_ = 0;        // where it ended
    int recutFrom_ = -1;     // the text the last edit put in, its step re-cut; -1 if none
    int recutTo_ = 0;        //
    int recutRevision_ = 0;  // the document's revision just after that re-cut
    int appendedFrom_ = -1;  // where text AppendText bounded begins, until its change is told
};

// Found by name: the class has no meta-object of its own for findChild to tell it by.
BlockBounder* BounderOf(QTextDocument& document) {
    return static_cast<BlockBounder*>(
        document.findChild<QObject*>(BlockBounder::kName, Qt::FindDirectChildrenOnly));
}

}  // namespace

bool PartsNoCharacter(QStringView text, qsizetype at) {
    if (at <= 0 || at >= text.size()) {
        return true;
    }
    // Regional indicators pair from the start of their run, however long it is, and how they
    // pair depends on the code point before the run (after a pictograph the first stays alone).
    qsizetype from = std::max<qsizetype>(0, at - 16);
    if (IsRegionalIndicatorAt(text, at)) {
        qsizetype start = at;
        while (start >= 2 && IsRegionalIndicatorAt(text, start - 2)) {
            start -= 2;
        }
        from = std::min(from, std::max<qsizetype>(0, start - 2));
    }
    const qsizetype to = std::min(text.size(), at + 16);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.sliced(from, to - from));
    finder.setPosition(at - from);
    return finder.isAtBoundary();
}

bool ContinuesLine(const QTextBlock& block) {
    return block.isValid() && block.position() > 0 &&
           block.charFormat().objectType() == kSoftBreakObject;
}

bool MayHoldSoftBreaks(const QTextDocument& document) {
    return document.property(kHoldsSoftBreaks).toBool();
}

QString TextWithoutSoftBreaks(const QTextDocument& document) {
    QString raw = document.toRawText();
    const std::vector<int> breaks = SoftBreaksIn(document, 0, int(raw.size()));
    return WithoutBreaks(std::move(raw), 0, breaks);
}

QString SelectedTextOf(const QTextCursor& cursor) {
    const int start = cursor.selectionStart();
    return WithoutBreaks(cursor.selectedText(), start,
                         SoftBreaksIn(*cursor.document(), start, cursor.selectionEnd()));
}

bool SelectionHoldsSoftBreak(const QTextCursor& cursor) {
    return cursor.hasSelection() &&
           !SoftBreaksIn(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd())
                .empty();
}

void ClearFormatKeepingMarks(QTextCursor& selection) {
    struct Mark {
        int position;
        int length;
        QTextCharFormat format;
    };
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    std::vector<Mark> marks;
    QTextBlock block = selection.document()->findBlock(start);
    for (; block.isValid() && block.position() <= end; block = block.next()) {
        const int separator = block.position() - 1;
        if (separator >= start && block.charFormat().objectType() != QTextFormat::NoObject) {
            marks.push_back({separator, 1, block.charFormat()});
        }
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to && fragment.charFormat().objectType() != QTextFormat::NoObject) {
                marks.push_back({from, to - from, fragment.charFormat()});
            }
        }
    }
    selection.setCharFormat(QTextCharFormat());
    if (marks.empty()) {
        return;
    }
    QTextCursor cursor(selection.document());
    cursor.joinPreviousEditBlock();
    for (const Mark& mark : marks) {
        cursor.setPosition(mark.position);
        cursor.setPosition(mark.position + mark.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(mark.format);
    }
    cursor.endEditBlock();
}

int TextOffsetOf(const QTextDocument& document, int position) {
    return position - int(SoftBreaksIn(document, 0, position).size());
}

int PositionOfTextOffset(const QTextDocument& document, int offset) {
    int position = offset;
    for (const int at : SoftBreaksIn(document, 0, document.characterCount())) {
        if (at >= position) {
            break;
        }
        ++position;
    }
    return position;
}

bool HoldsLongLine(QStringView text) {
    qsizetype line = 0;
    for (const QChar c : text) {
        line = IsBlockBreak(c) ? 0 : line + 1;
        if (line > kSoftBlockLimit) {
            return true;
        }
    }
    return false;
}

void AppendText(QTextDocument& document, QStringView text) {
    if (text.isEmpty()) {
        return;  // no change would be told, and the next edit would be taken for this one
    }
    if (BlockBounder* bounder = BounderOf(document)) {
        bounder->AppendsBounded(document.characterCount() - 1);
    }
    QTextCursor cursor(&document);
    // One edit block: a cursor put anywhere outside one lays out the block it is in.
    cursor.beginEditBlock();
    cursor.setPosition(document.characterCount() - 1);
    qsizetype at = 0;
    while (at < text.size()) {
        // The first character that would make its block longer than the bound.
        qsizetype line = cursor.block().length() - 1;
        qsizetype lineStart = at;
        qsizetype over = text.size();
        for (qsizetype i = at; i < text.size(); ++i) {
            if (IsBlockBreak(text[i])) {
                line = 0;
                lineStart = i + 1;
            } else if (++line > kSoftBlockLength) {
                over = i;
                break;
            }
        }
        const qsizetype cut = over == text.size() ? over : CutPoint(text, lineStart, over);
        cursor.insertText(text.sliced(at, cut - at).toString());
        if (cut < text.size() && !IsBlockBreak(text[cut])) {
            InsertSoftBreak(cursor);
        }
        at = cut;
    }
    cursor.endEditBlock();
}

void KeepBlocksBounded(QTextDocument& document) {
    if (!BounderOf(document)) {
        new BlockBounder(document);
    }
}

bool BoundingPending(QTextDocument& document) {
    const BlockBounder* bounder = BounderOf(document);
    return bounder != nullptr && bounder->Pending();
}

bool RecutInsertionEndsAt(QTextDocument& document, int position) {
    const BlockBounder* bounder = BounderOf(document);
    return bounder != nullptr && bounder->RecutInsertionEndsAt(position);
}

void BoundPendingEdits(QTextDocument& document) {
    if (BlockBounder* bounder = BounderOf(document)) {
        bounder->BoundNow();
    }
}

}  // namespace colmemo
