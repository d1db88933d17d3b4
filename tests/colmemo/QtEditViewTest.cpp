// SPDX-License-Identifier: GPL-3.0-or-later
// Position and row lookups of the memo's edit view against the plain facts of the document,
// above, on and below the screen.

#include <QScrollBar>
#include <functional>

#include "ShownMemo.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

using namespace memotest;

struct DocumentCase {
    std::string name;
    std::function<QString(int row)> row;
};

// Parameter rows print as their names in test listings.
void PrintTo(const DocumentCase& row, std::ostream* out) {
    *out << row.name;
}

class QtEditViewTest : public ::testing::TestWithParam<DocumentCase> {
protected:
    // A memo of 300 rows scrolled to its middle, with the view refreshed as a paint does it.
    std::unique_ptr<Memo> MiddleOfDocument() {
        QStringList rows;
        for (int row = 0; row < 300; ++row) {
            rows << GetParam().row(row);
        }
        auto memo = ResultPane(rows.join('\n'));
        QScrollBar* bar = memo->edit->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        memo->Settle();
        memo->edit->View().Refresh();
        return memo;
    }
};

// Every position of the text, CR and LF included, falls in its own block at its own index,
// each looked up afresh rather than next to the one before.
TEST_P(QtEditViewTest, EveryPositionIsLocatedInItsBlock) {
    auto memo = MiddleOfDocument();
    QtEditView& view = memo->edit->View();
    std::int32_t pos = 0;
    for (QTextBlock block = memo->edit->document()->begin(); block.isValid();
         block = block.next()) {
        const int breakLength = block.next().isValid() ? 2 : 0;
        for (int index = 0; index < block.length() - 1 + breakLength; ++index, ++pos) {
            view.Refresh();
            const QtEditView::Place place = view.Locate(pos);
            ASSERT_EQ(place.Block.blockNumber(), block.blockNumber()) << "position " << pos;
            ASSERT_EQ(place.Index, index) << "position " << pos;
        }
    }
    EXPECT_EQ(pos, view.TextLength());
}

TEST_P(QtEditViewTest, EveryRowStartsWhereQtsNumberingPutsIt) {
    auto memo = MiddleOfDocument();
    const QtEditView& view = memo->edit->View();
    const QTextDocument* doc = memo->edit->document();
    for (int line = 0; line < doc->lineCount(); ++line) {
        const QTextBlock block = doc->findBlockByLineNumber(line);
        const QTextLayout* layout = block.layout();
        const int row = line - block.firstLineNumber();
        const int inBlock = row < layout->lineCount() ? layout->lineAt(row).textStart() : 0;
        ASSERT_EQ(view.LineIndex(line), block.position() + block.blockNumber() + inBlock)
            << "row " << line;
    }
    EXPECT_EQ(view.LineIndex(doc->lineCount()), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QtEditViewTest,
    ::testing::Values(
        DocumentCase{"EmptyRows", [](int) { return QString(); }},
        DocumentCase{"OneCharacterRows", [](int) { return QString("x"); }},
        DocumentCase{"MixedLengths",
                     [](int row) { return QString(row * 7 % 23, QChar('a' + row % 26)); }},
        DocumentCase{"WrappedRows",
                     [](int row) { return QString("<p>%1</p> ").arg(row).repeated(row % 9); }}),
    scribolt::testing::RowName{});

}  // namespace
}  // namespace colmemo
