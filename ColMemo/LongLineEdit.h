// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>

namespace colmemo {

// A plain text pane whose long lines are held as blocks joined by soft breaks (SoftBreaks.h):
// its blocks stay bounded after every edit, the keys act at a soft break as they act inside a
// line, and what it copies, cuts or drags holds no soft break.
class LongLineEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LongLineEdit(QWidget* parent = nullptr);

    // The layout geometry a view of the pane reads to paint, which QPlainTextEdit keeps
    // protected. The first block on screen, even if only partly.
    QTextBlock TopBlock() const { return firstVisibleBlock(); }
    // Where TopBlock's layout starts, in viewport coordinates.
    QPointF TopBlockOrigin() const { return contentOffset(); }
    // A laid-out block's height on screen, its pitch.
    qreal BlockPitch(const QTextBlock& block) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool ActAtSoftBreak(QKeyEvent* e);
    bool BreakOverSelection(QKeyEvent* e);
    void DropEmptySelection();
};

}  // namespace colmemo
