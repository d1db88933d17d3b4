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
    // Takes stale pieces, at least one, until `deadlineMs` on `clock` has passed; true when the
    // copy is complete.
    bool TakeUntil(const QElapsedTimer& clock, qint64 deadlineMs);
    // Takes stale pieces for one turn of the event loop (kTurnMs); true when the copy is complete.
    bool TakeTurn();
    // Takes all that is stale now.
    void TakeAll();
    bool Complete() const;
    // The copy's pieces in order, when complete; they are shared, not copied.
    QByteArrayList Pieces() const;
    // The text that `pieces` hold, as a pane takes it.
    static QString JoinPieces(const QByteArrayList& pieces);
    // Lets go of the text taken; the next taking starts afresh.
    void Clear();

private:
    struct Piece {
        qsizetype length = 0;  // in the document as it is now
        bool taken = false;
        QByteArray text;  // when taken
    };

    void Changed(int position, int removed, int added);
    void StartAfresh();
    qsizetype DocumentLength() const;
    bool TakeFrontOfStale(std::size_t index);

    QPointer<QTextDocument> document_;
    QMetaObject::Connection changes_;
    std::vector<Piece> pieces_;
};

}  // namespace scribolt
