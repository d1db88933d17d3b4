// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/ReplaceDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace scribolt {

namespace {

// Counts UTF-16 code units, as QLineEdit does, so a character outside the basic plane uses two of
// the 255.
constexpr int kMaxTextLength = 255;

// The label and field are created without a parent; they become the dialog's children once the
// grid joins the dialog's own layout. The buddy link lets the caption's mnemonic move focus to the
// field.
QLineEdit* AddTextRow(QGridLayout& grid, const char* name, const QString& caption) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(kMaxTextLength);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 30);
    auto* label = new QLabel(caption);
    label->setBuddy(edit);
    // An empty QGridLayout already reports one row, so the first call fills row 1 and the second
    // row 2; row 0 stays empty.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(edit, row, 1);
    return edit;
}

}  // namespace

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Repl1");
    setWindowTitle(tr("Replace"));
    setModal(false);

    auto* fields = new QGridLayout;
    findText_ = AddTextRow(*fields, "FindText", tr("Fi&nd what:"));
    replaceText_ = AddTextRow(*fields, "ReplaceText", tr("Re&place with:"));
    // The unused row below the fields takes the spare height, which keeps them together at the
    // top.
    fields->setRowStretch(fields->rowCount(), 1);

    auto* buttons = new QVBoxLayout;
    QPushButton* findNext = AddButton("FindNext", tr("&Find Next"));
    QPushButton* replace = AddButton("ReplaceOne", tr("&Replace"));
    QPushButton* replaceAll = AddButton("ReplaceAll", tr("Replace &All"));
    QPushButton* cancel = AddButton("Cancel", tr("Cancel"));
    for (QPushButton* button : {findNext, replace, replaceAll, cancel}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    // Enter in either text field searches, as in the desktop's own find dialogs.
    findNext->setDefault(true);

    auto* columns = new QHBoxLayout(this);
    columns->addLayout(fields, 1);
    columns->addLayout(buttons);

    connect(findNext, &QPushButton::clicked, this, &ReplaceDialog::Find);
    // The lambdas fix the argument: connected directly, clicked's own bool, false for these
    // uncheckable buttons, would reach Replace from both.
    connect(replace, &QPushButton::clicked, this, [this] { emit Replace(false); });
    connect(replaceAll, &QPushButton::clicked, this, [this] { emit Replace(true); });
    // reject only hides the dialog, so the texts are still there at the next ShowModeless.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* ReplaceDialog::AddButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    return button;
}

QString ReplaceDialog::FindText() const {
    return findText_->text();
}

void ReplaceDialog::SetFindText(const QString& text) {
    findText_->setText(text);
}

QString ReplaceDialog::ReplaceText() const {
    return replaceText_->text();
}

void ReplaceDialog::SetReplaceText(const QString& text) {
    replaceText_->setText(text);
}

// Call SetFindText before this, as setting text drops the selection. When the dialog is already
// visible, show does nothing and the next two calls bring it forward.
void ReplaceDialog::ShowModeless() {
    show();
    raise();
    activateWindow();
    findText_->setFocus();
    // A seeded find text is selected, so typing replaces it.
    findText_->selectAll();
}

}  // namespace scribolt
