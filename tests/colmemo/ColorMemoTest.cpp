// The colour memo as users meet it: rendered offscreen, its pixels checked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "ColMemo/ColMemo.h"
#include "ColMemo/core/ResultPaneRules.h"

namespace scribolt {
namespace {

enum class Ink { None, Red, Navy, Black, Other };

// The darkest pixel of a stretch of glyphs names the colour it was drawn in.
Ink InkOf(const QImage& image, const QRect& area) {
    QColor darkest = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.lightness() < darkest.lightness()) {
                darkest = pixel;
            }
        }
    }
    const int r = darkest.red(), g = darkest.green(), b = darkest.blue();
    if (darkest.lightness() > 200) {
        return Ink::None;
    }
    if (r > 150 && g < 80 && b < 80) {
        return Ink::Red;
    }
    if (b > 70 && r < 40 && g < 40) {
        return Ink::Navy;
    }
    if (r < 60 && g < 60 && b < 60) {
        return Ink::Black;
    }
    return Ink::Other;
}

// A shown editor inside a parent, with the result pane's font and size.
template <class Edit>
struct Shown {
    QWidget parent;
    Edit* edit = new Edit(&parent);

    explicit Shown(const QString& text, int width = 420) {
        edit->setFont(QFont("Verdana", 10));
        edit->setFocusPolicy(Qt::NoFocus);  // no caret in the pixels
        edit->setGeometry(0, 0, width, 200);
        parent.resize(width, 200);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
        edit->setPlainText(text);
        Settle();
    }
    void Settle() { QApplication::processEvents(); }
    QImage Pixels() { return edit->viewport()->grab().toImage(); }

    // The box of the characters from Qt position from, count of them, on one row.
    QRect Box(int from, int count) const {
        QTextCursor cursor(edit->document());
        cursor.setPosition(from);
        const QRect first = edit->cursorRect(cursor);
        cursor.setPosition(from + count);
        const QRect last = edit->cursorRect(cursor);
        return {first.left() + 1, first.top(), last.left() - first.left() - 1, first.height()};
    }
};

struct Memo : Shown<TColorMemo> {
    explicit Memo(const QString& text, int width = 420) : Shown(text, width) {}
};

std::unique_ptr<Memo> ResultPane(const QString& text, int width = 420) {
    auto memo = std::make_unique<Memo>(QString(), width);
    colmemo::AddResultPaneRules(memo->edit->ColorRules());
    memo->edit->setPlainText(text);
    memo->Settle();
    return memo;
}

TEST(ColorMemoPixelsTest, TagsAreRedTheMakersNameNavyAndPlainTextBlack) {
    auto memo = ResultPane("<p>made by Quorvel here</p>");
    const QImage pixels = memo->Pixels();
    EXPECT_EQ(InkOf(pixels, memo->Box(0, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo->Box(3, 7)), Ink::Black);
    EXPECT_EQ(InkOf(pixels, memo->Box(11, 7)), Ink::Navy);
    EXPECT_EQ(InkOf(pixels, memo->Box(23, 4)), Ink::Red);
}

// Coverage of a pixel by glyph ink, whatever the ink's colour on white.
int Coverage(const QColor& pixel) {
    return 255 - std::min({pixel.red(), pixel.green(), pixel.blue()});
}

TEST(ColorMemoPixelsTest, ColouredGlyphsSitExactlyOnQtsOwn) {
    const QString text = "A\tline <b>with</b> tabs\tand Quorvel, kerning AVAWAY <i>Ty</i>.";
    auto memo = ResultPane(text);
    Shown<QPlainTextEdit> plain(text);
    const QImage coloured = memo->Pixels();
    const QImage reference = plain.Pixels();
    ASSERT_EQ(coloured.size(), reference.size());
    ASSERT_EQ(InkOf(coloured, memo->Box(7, 3)), Ink::Red) << "the tag is coloured at all";
    int mismatches = 0;
    QPoint firstMismatch;
    for (int y = 0; y < coloured.height(); ++y) {
        for (int x = 0; x < coloured.width(); ++x) {
            const int difference =
                Coverage(coloured.pixelColor(x, y)) - Coverage(reference.pixelColor(x, y));
            if (std::abs(difference) > 64 && mismatches++ == 0) {
                firstMismatch = {x, y};
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at " << firstMismatch.x() << "," << firstMismatch.y();
}

TEST(ColorMemoPixelsTest, ASelectionInsideATagKeepsTheSelectionHighlight) {
    auto memo = ResultPane("<abcdef>");
    QTextCursor cursor = memo->edit->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    memo->edit->setTextCursor(cursor);
    memo->Settle();
    const QImage pixels = memo->Pixels();
    const QRect selected = memo->Box(3, 2);
    const QColor highlight = memo->edit->palette().color(QPalette::Highlight);
    EXPECT_EQ(pixels.pixelColor(selected.left() + 1, selected.top() + 1), highlight);
    EXPECT_EQ(InkOf(pixels, memo->Box(0, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo->Box(5, 3)), Ink::Red);
}

TEST(ColorMemoPixelsTest, ALongTagWrappedOverRowsIsColouredOnEachRow) {
    QString tag = "<a";
    for (int i = 0; i < 30; ++i) {
        tag += " x=1";
    }
    tag += ">";
    auto memo = ResultPane(tag, 200);
    const QTextLayout* layout = memo->edit->document()->firstBlock().layout();
    ASSERT_GE(layout->lineCount(), 2) << "the tag wraps";
    const QImage pixels = memo->Pixels();
    for (int row = 0; row < layout->lineCount(); ++row) {
        const QTextLine line = layout->lineAt(row);
        EXPECT_EQ(InkOf(pixels, memo->Box(line.textStart(), 2)), Ink::Red) << "row " << row;
    }
}

// Records the region of every paint of a widget.
struct PaintRecorder : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
};

TEST(ColorMemoInputTest, TypingALetterRepaintsOnlyItsRowAndKeepsItsColours) {
    auto memo = ResultPane("<p>first</p>\n<p>second</p>\n<p>third</p>");
    QTextCursor cursor = memo->edit->textCursor();
    cursor.setPosition(17);  // in "second"
    memo->edit->setTextCursor(cursor);
    memo->Settle();
    // Qt repaints a changed row with one pixel to spare above and below.
    const QRect row = memo->edit->cursorRect().adjusted(0, -1, 0, 1);
    PaintRecorder recorder;
    memo->edit->viewport()->installEventFilter(&recorder);

    QTest::keyClick(memo->edit, Qt::Key_X);
    memo->Settle();
    ASSERT_FALSE(recorder.regions.empty());
    for (const QRegion& region : recorder.regions) {
        EXPECT_GE(region.boundingRect().top(), row.top());
        EXPECT_LE(region.boundingRect().bottom(), row.bottom());
    }
    const QImage pixels = memo->Pixels();
    EXPECT_EQ(InkOf(pixels, memo->Box(13, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo->Box(16, 6)), Ink::Black);

    recorder.regions.clear();
    QTest::keyClick(memo->edit, Qt::Key_Return);
    memo->Settle();
    ASSERT_FALSE(recorder.regions.empty());
    EXPECT_EQ(recorder.regions.back().boundingRect(), memo->edit->viewport()->rect());
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(ColorMemoInputTest, TheHandShowsOverAHotSpotAndAClickHandsOnItsText) {
    auto memo = std::make_unique<Memo>(QString());
    TColorMemo& edit = *memo->edit;
    edit.HotSpot().Active = true;
    QStringList clicks;
    edit.OnHotSpotClick = [&](TColorMemo& sender, const QString& text) {
        EXPECT_EQ(&sender, &edit);
        clicks << text;
    };
    edit.setPlainText(
        QString("see \x1E"
                "index\x1F now"));
    memo->Settle();
    QWidget* viewport = edit.viewport();
    const QPoint onWord = memo->Box(6, 1).center();
    const QPoint onNow = memo->Box(12, 1).center();

    SendMouse(viewport, QEvent::MouseMove, onWord, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    SendMouse(viewport, QEvent::MouseButtonPress, onWord, Qt::RightButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, onWord, Qt::RightButton);
    EXPECT_EQ(clicks, QStringList{"index"});

    SendMouse(viewport, QEvent::MouseMove, onNow, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);
    SendMouse(viewport, QEvent::MouseButtonPress, onNow, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, onNow, Qt::LeftButton);
    EXPECT_EQ(clicks, QStringList{"index"}) << "no click off the hot spot";
}

}  // namespace
}  // namespace scribolt
