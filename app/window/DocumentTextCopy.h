// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <vector>

class QTextDocument;

namespace scribolt {

// A stretch of a copied text: its UTF-8, or where it lies in the text the document was made of
// (DocumentTextCopy::FollowMade), which is kept elsewhere.
struct TextPart {
    qsizetype madeStart = -1;  // in the made text, in UTF-16 units; -1: `text` holds the stretch
    qsizetype madeLength = 0;
    QByteArray text;

    bool operator==(const TextPart&) const = default;
};
using TextParts = std::vector<TextPart>;

// A copy of one document's text as pane text (KeptTextOf: without the soft breaks of long lines,
// with a kept code for each mark) that is taken a little at a time between events and kept exact
// through the document's changes, so that a copy of a page of 50 MB never stalls the window: taking
// it all at once walks the whole document in one go (WindowLoadBench measures both). The copy is a
// row of pieces of whole blocks; a change makes the pieces it touches stale, and only those are
// taken again. The pieces hold UTF-8, half the memory of the document's own text for most pages,
// with "\n" between blocks; a U+2028 inside a block (Shift+Enter) stays as it is.
class DocumentTextCopy {
public:
    // How long a turn of the event loop may take copying: well inside the window's 100 ms.
    static constexpr qint64 kTurnMs = 8;

    DocumentTextCopy() = default;
    ~DocumentTextCopy();
    DocumentTextCopy(const DocumentTextCopy&) = delete;
    DocumentTextCopy& operator=(const DocumentTextCopy&) = delete;

    // Copies `document` from now on; another document than before starts the copy afresh.
    void Follow(QTextDocument* document);
    // Copies `document`, which holds the `madeLength` units of a text made elsewhere, as
    // stretches of that text: nothing is taken of it until an edit, and then only the blocks the
    // edit touches. False, and the copy starts as Follow starts it, where the document does not
    // hold that text unit for unit beside its soft breaks (kept codes, another length), or holds
    // soft breaks among too many blocks to count them at each edit.
    bool FollowMade(QTextDocument* document, qsizetype madeLength);
    // Whether some of the copy is still a stretch of the made text.
    bool HoldsMade() const;
    // The stretches of the made text are taken from the document like any others from now on.
    void ForgetMade();
    // Takes stale pieces, at least one, until `deadlineMs` on `clock` has passed; true when the
    // copy is complete.
    bool TakeUntil(const QElapsedTimer& clock, qint64 deadlineMs);
    // Takes stale pieces for one turn of the event loop (kTurnMs); true when the copy is complete.
    bool TakeTurn();
    // Takes all that is stale now.
    void TakeAll();
    bool Complete() const;
    // The copy's pieces in order, when complete and holding nothing of the made text; they are
    // shared, not copied.
    QByteArrayList Pieces() const;
    // The copy in order, when complete: its pieces, and the stretches of the made text between.
    TextParts Parts() const;
    // The text that `pieces` hold, as a pane takes it.
    static QString JoinPieces(const QByteArrayList& pieces);
    // Lets go of the text taken; the next taking starts afresh.
    void Clear();

private:
    struct Piece {
        qsizetype length = 0;  // in the document as it is now
        bool taken = false;
        QByteArray text;           // when taken
        qsizetype made = -1;       // where a piece that is a stretch of the made text starts in it
        qsizetype madeLength = 0;  // and its length there: without its soft breaks
    };

    void Changed(int position, int removed, int added);
    qsizetype MadeBlocksBefore(std::size_t piece, qsizetype start, int position) const;
    qsizetype MadeBlocksAfter(std::size_t piece, qsizetype end, int position, int removed,
                              int added) const;
    void StartAfresh();
    qsizetype DocumentLength() const;
    qsizetype MadeSoftBreaksIn(qsizetype from, qsizetype to) const;
    bool TakeFrontOfStale(std::size_t index);

    QPointer<QTextDocument> document_;
    QMetaObject::Connection changes_;
    std::vector<Piece> pieces_;
    // The made text was followed in a document of soft breaks: a stretch of it may hold some.
    bool madeSoftBreaks_ = false;
};

}  // namespace scribolt
