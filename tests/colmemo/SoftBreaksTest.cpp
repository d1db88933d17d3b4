// SPDX-License-Identifier: GPL-3.0-or-later
// Texts put into a document with their long lines cut by soft breaks: the document's text is the
// text as a plain document holds it, every block stays within the bound, and no cut parts a
// surrogate pair or leaves an empty block after a soft break, whether the text goes in whole or
// in slices.

#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "ColMemo/SoftBreaks.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

struct Shape {
    const char* name;
    QString text;
};

const Shape kShapes[] = {
    {"NothingLong", "short\nlines\n"},
    {"OneLineOfOneLetter", QString(20'000, u'a')},
    {"TagsToCutAfter", QString("<b>word</b>").repeated(3'000)},
    {"WordsToCutAfter", QString("word ").repeated(6'000)},
    {"SurrogatePairsAtEveryCut", "x" + QString::fromUtf8("\xF0\x9F\x8C\x8A").repeated(9'000)},
    {"CrLfLines", (QString(5'000, u'a') + "\r\n").repeated(3)},
    {"EmptyLinesAroundALongOne", "\n\n" + QString(9'000, u'b') + "\n\n"},
    {"LinesAtTheBound",
     QString(kSoftBlockLength, u'c') + "\n" + QString(kSoftBlockLength + 1, u'd') + "\n"},
};

// The text in slices of about `slice` characters, never parting a surrogate pair or a CR LF,
// as a fill gives it.
std::vector<QString> Slices(const QString& text, qsizetype slice) {
    std::vector<QString> slices;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(text.size(), at + slice);
        while (end < text.size() &&
               (text[end].isLowSurrogate() || (text[end] == u'\n' && text[end - 1] == u'\r'))) {
            ++end;
        }
        slices.push_back(text.sliced(at, end - at));
        at = end;
    }
    return slices;
}

class SoftBreaksTest : public ::testing::TestWithParam<Shape> {};

TEST_P(SoftBreaksTest, TextIsAsAPlainDocumentHoldsIt) {
    const QString& text = GetParam().text;
    QTextDocument plain;
    QTextCursor(&plain).insertText(text);
    for (const qsizetype slice : {text.size() + 1, qsizetype(1000), qsizetype(4099)}) {
        SCOPED_TRACE(slice);
        QTextDocument document;
        for (const QString& piece : Slices(text, slice)) {
            AppendText(document, piece);
        }
        EXPECT_EQ(TextWithoutSoftBreaks(document), plain.toRawText());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, kSoftBlockLength + 1);
            if (ContinuesLine(block)) {
                EXPECT_GT(block.length(), 1) << "an empty block after a soft break";
                EXPECT_FALSE(block.text().front().isLowSurrogate()) << "a pair parted";
            }
        }
        // A selection that starts or ends at a soft break, or beside one, holds what the same
        // stretch of the text holds, and nothing when it holds only the soft break.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (!ContinuesLine(block)) {
                continue;
            }
            const int soft = block.position() - 1;
            for (const int from : {soft - 1, soft, soft + 1}) {
                for (const int to : {soft + 1, soft + 2}) {
                    QTextCursor selection(&document);
                    selection.setPosition(from);
                    selection.setPosition(to, QTextCursor::KeepAnchor);
                    QTextCursor same(&plain);
                    same.setPosition(TextOffsetOf(document, from));
                    same.setPosition(TextOffsetOf(document, to), QTextCursor::KeepAnchor);
                    EXPECT_EQ(SelectedTextOf(selection), same.selectedText()) << from << "-" << to;
                    EXPECT_EQ(SelectionHoldsSoftBreak(selection), from <= soft && soft < to);
                }
            }
        }
        // A position on either side of a soft break is the same place in the text.
        for (const int offset : {0, 4095, 4096, 4097, int(text.size())}) {
            if (offset <= text.size()) {
                EXPECT_EQ(TextOffsetOf(document, PositionOfTextOffset(document, offset)), offset);
            }
        }
    }
}

// What went into a watched document through AppendText before an edit at its end.
struct Appended {
    const char* name;
    QString text;
};

const Appended kAppended[] = {
    {"ALongLine", QString(6'000, u'a')},
    {"LinesEndingInABreak", "x\n" + QString(5'000, u'a') + "\n"},
    {"Nothing", QString()},
};

class EditAfterAppendTest : public ::testing::TestWithParam<Appended> {};

// The watcher takes an appended text as bounded already; the edit that follows it, where the
// append ended, is still bounded.
TEST_P(EditAfterAppendTest, EditAtTheEndIsBounded) {
    QTextDocument document;
    // As in a pane: a document without a layout tells no changes.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    KeepBlocksBounded(document);
    AppendText(document, GetParam().text);
    BoundPendingEdits(document);
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    const QString typed(kSoftBlockLimit + 10, u'b');
    end.insertText(typed);
    BoundPendingEdits(document);
    QTextDocument plain;
    QTextCursor(&plain).insertText(GetParam().text + typed);
    EXPECT_EQ(TextWithoutSoftBreaks(document), plain.toRawText());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EXPECT_LE(block.length() - 1, kSoftBlockLimit);
    }
}

INSTANTIATE_TEST_SUITE_P(Appended, EditAfterAppendTest, ::testing::ValuesIn(kAppended),
                         scribolt::testing::RowName{});

TEST(SoftBreaks, LongLineIsOneOverTheLimit) {
    EXPECT_FALSE(HoldsLongLine(QString(kSoftBlockLimit, u'a') + "\n" + QString(9, u'b')));
    EXPECT_TRUE(HoldsLongLine("a\n" + QString(kSoftBlockLimit + 1, u'b')));
    EXPECT_FALSE(HoldsLongLine((QString(kSoftBlockLimit / 2, u'a') + "\r\n").repeated(4)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SoftBreaksTest, ::testing::ValuesIn(kShapes),
                         scribolt::testing::RowName{});

}  // namespace
}  // namespace colmemo
