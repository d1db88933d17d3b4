// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace scribolt {

// The modeless find-and-replace dialog, Repl1. It searches forward and case-sensitively only, so
// it offers no case, whole-word or direction controls. Its texts hold at most 255 characters and
// keep their values while it lives, also while it is closed. It edits nothing itself: its buttons
// only signal, and the window acts on its result pane.
class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReplaceDialog(QWidget* parent);

    QString FindText() const;
    void SetFindText(const QString& text);  // cut at 255 characters
    QString ReplaceText() const;
    void SetReplaceText(const QString& text);  // cut at 255 characters

    // Shows the dialog beside its window, or brings it to the front when it is already open,
    // with the find text selected.
    void ShowModeless();

signals:
    void Find();                    // Find Next
    void Replace(bool replaceAll);  // Replace, or Replace All

private:
    QPushButton* AddButton(const char* name, const QString& caption);

    QLineEdit* findText_ = nullptr;
    QLineEdit* replaceText_ = nullptr;
};

}  // namespace scribolt
