// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shown colour memos and plain editors rendered offscreen, and what the tests read off them:
// the ink of a stretch of glyphs, the regions of the paints.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <vector>

#include "ColMemo/ColMemo.h"
#include "tests/colmemo_core/PageLikeRules.h"

namespace colmemo::memotest {

enum class Ink { None, Red, Navy, Black, Other };

// The darkest pixel of a stretch of glyphs names the colour it was drawn in.
inline Ink InkOf(const QImage& image, const QRect& area) {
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

inline std::unique_ptr<Memo> ResultPane(const QString& text, int width = 420) {
    auto memo = std::make_unique<Memo>(QString(), width);
    colmemo::AddPageLikeRules(memo->edit->ColorRules());
    memo->edit->setPlainText(text);
    memo->Settle();
    return memo;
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

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace colmemo::memotest
