// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

namespace colmemo {

// A plain text pane whose long lines are held as blocks joined by soft breaks (SoftBreaks.h):
// its blocks stay bounded after every edit, the keys act at a soft break as they act inside a
// line, and what it copies, cuts or drags holds no soft break.
class LongLineEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LongLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool ActAtSoftBreak(QKeyEvent* e);
};

}  // namespace colmemo
