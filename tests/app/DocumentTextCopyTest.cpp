// SPDX-License-Identifier: GPL-3.0-or-later
// A document's text copied a piece at a time stays exactly the document's raw text whatever
// edits come between the pieces: edits inside one piece, across pieces, at their borders, of
// line breaks, undo and redo, and the whole text replaced. A copy of a document made of a known
// text names that text's stretches where the edits left it as it was.

#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>

#include "ColMemo/SoftBreaks.h"
#include "app/window/DocumentTextCopy.h"
#include "app/window/KeptText.h"
#include "app/window/RecoveryBase.h"
#include "convert/TextFormat.h"

namespace scribolt::testing {
namespace {

// About 300,000 characters: short lines, a line of 100,000 characters, empty lines.
QString ManyPieces() {
    QString text;
    for (int i = 0; text.size() < 150'000; ++i) {
        text += QString("line %1 of the river and the mill\n").arg(i);
    }
    text += QString(100'000, u'x') + "\n\n\n";
    for (int i = 0; text.size() < 300'000; ++i) {
        text += QString("caf\u00e9 %1\n").arg(i);
    }
    return text;
}

void Replace(QPlainTextEdit& pane, int from, int to, const QString& with) {
    QTextCursor cursor(pane.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(with);
}

// The start of the piece after the first: pieces are about 65,536 characters.
int NearPieceBorder(QPlainTextEdit& pane) {
    return pane.document()->findBlock(65'536).position() + 3;
}

struct Edit {
    const char* name;
    std::function<void(QPlainTextEdit&)> apply;
};

const Edit kEdits[] = {
    {"TypeALetter", [](QPlainTextEdit& pane) { Replace(pane, 1000, 1000, "a"); }},
    {"DeleteAcrossManyPieces", [](QPlainTextEdit& pane) { Replace(pane, 500, 250'000, ""); }},
    {"BreakALineAtAPieceBorder",
     [](QPlainTextEdit& pane) {
         const int border = pane.document()->findBlock(70'000).position();
         Replace(pane, border, border, "\n");
         Replace(pane, border - 1, border - 1, "\n\n");
     }},
    {"JoinLinesAcrossAPieceBorder",
     [](QPlainTextEdit& pane) {
         const int border = NearPieceBorder(pane);
         Replace(pane, border - 10, border + 10, "");
     }},
    {"RemoveTheLineBreakBeforeAPiece",
     [](QPlainTextEdit& pane) {
         const int start = pane.document()->findBlock(65'536).next().position();
         Replace(pane, start - 1, start, "");
     }},
    {"TypeInTheLongLine", [](QPlainTextEdit& pane) { Replace(pane, 200'000, 200'000, "ab"); }},
    // The copy holds UTF-8: characters of two, three and four bytes, and Shift+Enter.
    {"TypeCharactersOfEveryWidth",
     [](QPlainTextEdit& pane) {
         const int border = NearPieceBorder(pane);
         Replace(pane, border, border, QString::fromUtf8("\u00e9\u2028\u20ac\U0001F600"));
     }},
    {"PasteLinesAtTheEnd",
     [](QPlainTextEdit& pane) {
         const int end = pane.document()->characterCount() - 1;
         Replace(pane, end, end, "one\ntwo\n");
     }},
    {"DeleteToTheEnd",
     [](QPlainTextEdit& pane) {
         Replace(pane, 120'000, pane.document()->characterCount() - 1, "");
     }},
    {"UndoAndRedo",
     [](QPlainTextEdit& pane) {
         Replace(pane, 10, 90'000, "gone");
         pane.undo();
         pane.redo();
         pane.undo();
     }},
    {"TheWholeTextSetAgain", [](QPlainTextEdit& pane) { pane.setPlainText("short\nnow"); }},
    {"EverythingDeleted", [](QPlainTextEdit& pane) { pane.clear(); }},
};

class DocumentTextCopyTest : public ::testing::TestWithParam<Edit> {};

QString Joined(const DocumentTextCopy& copy) {
    return DocumentTextCopy::JoinPieces(copy.Pieces());
}

// The raw text of a document with "\n" between its blocks, as the copy holds it.
QString Lines(QString rawText) {
    return rawText.replace(QChar::ParagraphSeparator, u'\n');
}

// One piece taken, the edit, then the rest: the copy is the document's raw text.
TEST_P(DocumentTextCopyTest, EditsBetweenPiecesKeepTheCopyExact) {
    for (const int piecesFirst : {0, 1, 3, 100}) {
        SCOPED_TRACE(piecesFirst);
        QPlainTextEdit pane;
        pane.setPlainText(ManyPieces());
        DocumentTextCopy copy;
        copy.Follow(pane.document());
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < piecesFirst; ++i) {
            copy.TakeUntil(clock, 0);
        }
        GetParam().apply(pane);
        EXPECT_FALSE(copy.Complete());
        while (!copy.TakeUntil(clock, 0)) {
        }
        ASSERT_TRUE(copy.Complete());
        EXPECT_EQ(Joined(copy), Lines(pane.document()->toRawText()));

        // Edited again once complete: only the piece that changed is taken again.
        const QByteArrayList before = copy.Pieces();
        Replace(pane, 0, 0, "Q\nQ");
        copy.TakeAll();
        EXPECT_EQ(Joined(copy), Lines(pane.document()->toRawText()));
        const QByteArrayList after = copy.Pieces();
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 1; i < after.size(); ++i) {
            EXPECT_TRUE(after[i].isSharedWith(before[i])) << i;
        }
    }
}

// The same edits in a document that holds its long line as blocks joined by soft breaks, as the
// panes do, and cuts blocks again after each edit: the copy is the text without the soft breaks.
TEST_P(DocumentTextCopyTest, SoftBreaksAreNoPartOfTheCopy) {
    QPlainTextEdit pane;
    QTextDocument& document = *pane.document();
    document.setUndoRedoEnabled(false);
    colmemo::AppendText(document, ManyPieces());
    document.setUndoRedoEnabled(true);
    colmemo::KeepBlocksBounded(document);
    DocumentTextCopy copy;
    copy.Follow(&document);
    QElapsedTimer clock;
    clock.start();
    copy.TakeUntil(clock, 0);
    GetParam().apply(pane);
    colmemo::BoundPendingEdits(document);
    while (!copy.TakeUntil(clock, 0)) {
    }
    EXPECT_EQ(Joined(copy), Lines(colmemo::TextWithoutSoftBreaks(document)));
    EXPECT_EQ(
        Joined(copy).size(), document.characterCount() - 1 - [&] {
            int softBreaks = 0;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                softBreaks += colmemo::ContinuesLine(block) ? 1 : 0;
            }
            return softBreaks;
        }());
}

// The text of the parts, the made text filled in.
QString JoinedWith(const DocumentTextCopy& copy, const QString& made) {
    return JoinParts(copy.Parts(), made).value_or("(a part outside the made text)");
}

// The same edits in a document that holds a text made elsewhere: the copy names the stretches
// of that text the edits left as they were, and takes the rest from the document.
TEST_P(DocumentTextCopyTest, EditsOfAMadeTextKeepTheCopyExact) {
    const QString made = ManyPieces();
    QPlainTextEdit pane;
    pane.setPlainText(made);
    DocumentTextCopy copy;
    ASSERT_TRUE(copy.FollowMade(pane.document(), made.size()));
    ASSERT_TRUE(copy.Complete());
    EXPECT_EQ(JoinedWith(copy, made), made);
    GetParam().apply(pane);
    copy.TakeAll();
    EXPECT_EQ(JoinedWith(copy, made), Lines(pane.document()->toRawText()));
    Replace(pane, 0, 0, "Q\nQ");
    const int end = pane.document()->characterCount() - 1;
    Replace(pane, end, end, "Z");
    copy.TakeAll();
    EXPECT_EQ(JoinedWith(copy, made), Lines(pane.document()->toRawText()));

    copy.ForgetMade();
    EXPECT_FALSE(copy.HoldsMade());
    copy.TakeAll();
    EXPECT_EQ(Joined(copy), Lines(pane.document()->toRawText()));
}

// The same in a document that holds the made text's long line as blocks joined by soft breaks,
// as the panes do, and cuts blocks again after each edit: the stretches named leave the soft
// breaks out.
TEST_P(DocumentTextCopyTest, EditsOfAMadeTextWithSoftBreaksKeepTheCopyExact) {
    const QString made = ManyPieces();
    QPlainTextEdit pane;
    QTextDocument& document = *pane.document();
    document.setUndoRedoEnabled(false);
    colmemo::AppendText(document, made);
    document.setUndoRedoEnabled(true);
    colmemo::KeepBlocksBounded(document);
    DocumentTextCopy copy;
    ASSERT_TRUE(copy.FollowMade(&document, made.size()));
    EXPECT_EQ(JoinedWith(copy, made), made);
    GetParam().apply(pane);
    colmemo::BoundPendingEdits(document);
    Replace(pane, 180'000, 180'000, "in the long line");
    colmemo::BoundPendingEdits(document);
    copy.TakeAll();
    EXPECT_EQ(JoinedWith(copy, made), Lines(colmemo::TextWithoutSoftBreaks(document)));
}

INSTANTIATE_TEST_SUITE_P(Edits, DocumentTextCopyTest, ::testing::ValuesIn(kEdits),
                         [](const auto& row) { return std::string(row.param.name); });

// A complete copy of an unchanged document is shared, not taken again, and a document swapped
// into the pane is copied afresh.
TEST(DocumentTextCopy, FollowsTheDocumentItIsGiven) {
    QPlainTextEdit pane;
    pane.setPlainText(ManyPieces());
    DocumentTextCopy copy;
    copy.Follow(pane.document());
    copy.TakeAll();
    const QByteArrayList first = copy.Pieces();
    copy.TakeAll();
    ASSERT_EQ(copy.Pieces().size(), first.size());
    EXPECT_TRUE(copy.Pieces().constFirst().isSharedWith(first.constFirst()));

    auto* other = new QTextDocument("another\ntext", &pane);
    other->setDocumentLayout(new QPlainTextDocumentLayout(other));
    pane.setDocument(other);
    copy.Follow(pane.document());
    EXPECT_FALSE(copy.Complete());
    copy.TakeAll();
    EXPECT_EQ(Joined(copy), "another\ntext");

    copy.Clear();
    EXPECT_FALSE(copy.Complete());
    copy.TakeAll();
    EXPECT_EQ(Joined(copy), "another\ntext");
}

// An edit at the border of two pieces takes again only the pieces it touches, so a copy after a
// few keys costs in proportion to the change, not to the page: typed at the border, it falls in
// the piece after; deleting the line break before the border joins the two pieces.
TEST(DocumentTextCopy, AnEditAtAPieceBorderTakesAgainOnlyThePiecesItTouches) {
    struct Row {
        const char* name;
        int from;  // from the border
        int removed;
        const char* added;
        bool firstPieceKept;
    };
    for (const Row& row : {Row{"typed at the border", 0, 0, "typed", true},
                           Row{"a line break typed at the border", 0, 0, "\n", true},
                           Row{"deleted up to the border", -5, 5, "", false},
                           Row{"deleted from the border", 0, 5, "", true}}) {
        SCOPED_TRACE(row.name);
        QPlainTextEdit pane;
        pane.setPlainText(ManyPieces());
        DocumentTextCopy copy;
        copy.Follow(pane.document());
        copy.TakeAll();
        const QByteArrayList before = copy.Pieces();
        ASSERT_GE(before.size(), 4);
        const int border = int(QString::fromUtf8(before[0]).size());
        Replace(pane, border + row.from, border + row.from + row.removed, row.added);
        copy.TakeAll();
        const QByteArrayList after = copy.Pieces();
        EXPECT_EQ(Joined(copy), Lines(pane.document()->toRawText()));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0].isSharedWith(before[0]), row.firstPieceKept);
        for (qsizetype i = 2; i < after.size(); ++i) {
            EXPECT_TRUE(after[i].isSharedWith(before[i])) << "piece " << i << " was taken again";
        }
    }
}

// The copy is UTF-8: an unpaired surrogate, which only a paste puts in a pane, is kept as the
// U+FFFD that saving writes for it, and a pair stays one character.
TEST(DocumentTextCopy, UnpairedSurrogatesBecomeWhatSavingWrites) {
    QPlainTextEdit pane;
    QString text = QString::fromUtf8("pair \U0001F600, alone ");
    text += QChar(0xD800);
    text += QString(" and ") + QChar(0xDC00) + "\nnext";
    pane.setPlainText(text);
    DocumentTextCopy copy;
    copy.Follow(pane.document());
    copy.TakeAll();
    EXPECT_EQ(Joined(copy), QString::fromUtf8("pair \U0001F600, alone \uFFFD and \uFFFD\nnext"));
}

// Pieces are taken on the window's thread between events: each is small, and a document of
// N characters takes about N / 65,536 of them.
TEST(DocumentTextCopy, TakesSmallPieces) {
    QPlainTextEdit pane;
    pane.setPlainText(ManyPieces());
    DocumentTextCopy copy;
    copy.Follow(pane.document());
    QElapsedTimer clock;
    clock.start();
    int turns = 1;
    while (!copy.TakeUntil(clock, 0)) {
        ++turns;
    }
    // The line of 100,000 characters is one piece of its own.
    EXPECT_GE(turns, 4);
    EXPECT_LE(turns, 8);
}

// After a key in a document made of a known text, the copy takes only the line the key is in,
// wherever it is, and names the made text for the rest.
TEST(DocumentTextCopy, AKeyInAMadeTextTakesOnlyItsLine) {
    const QString made = ManyPieces();
    for (const int at : {0, 1000, 149'990, 200'000, int(made.size()) - 5, int(made.size())}) {
        SCOPED_TRACE(at);
        QPlainTextEdit pane;
        pane.setPlainText(made);
        DocumentTextCopy copy;
        ASSERT_TRUE(copy.FollowMade(pane.document(), made.size()));
        Replace(pane, at, at, "k");
        EXPECT_FALSE(copy.Complete());
        copy.TakeAll();
        const TextParts parts = copy.Parts();
        qsizetype taken = 0;
        for (const TextPart& part : parts) {
            taken += part.text.size();
        }
        const QTextBlock line = pane.document()->findBlock(at);
        const QString lineText = line.text() + (line.next().isValid() ? "\n" : "");
        EXPECT_EQ(taken, lineText.toUtf8().size()) << "bytes taken";
        EXPECT_LE(parts.size(), 3u);
        EXPECT_EQ(JoinedWith(copy, made), Lines(pane.document()->toRawText()));
    }
}

// A document that does not hold the made text unit for unit is copied whole, as Follow does.
TEST(DocumentTextCopy, ADocumentUnlikeItsMadeTextIsTakenWhole) {
    const QString made = ManyPieces();
    struct Row {
        const char* name;
        std::function<void(QTextDocument&)> fill;
        qsizetype madeLength;
    };
    const Row rows[] = {
        {"soft breaks among too many blocks to count",
         [&](QTextDocument& document) {
             colmemo::AppendText(document, QString(60'000, u'\n') + made);
         },
         made.size() + 60'000},
        {"a kept code",
         [&](QTextDocument& document) {
             AppendPaneText(document,
                            made + QChar(kKeptLead) + QChar(KeptNonCharacterCode(0xFDD1)));
         },
         made.size() + 2},
        {"another length", [&](QTextDocument& document) { colmemo::AppendText(document, u"ab"); },
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPlainTextEdit pane;
        row.fill(*pane.document());
        DocumentTextCopy copy;
        EXPECT_FALSE(copy.FollowMade(pane.document(), row.madeLength));
        EXPECT_FALSE(copy.HoldsMade());
        EXPECT_FALSE(copy.Complete());
        copy.TakeAll();
        EXPECT_EQ(Joined(copy), Lines(KeptTextOf(*pane.document())));
    }
}

}  // namespace
}  // namespace scribolt::testing
